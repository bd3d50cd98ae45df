/*
 * Tracks host edit gestures for one drag over several parameters. begin opens them at the press,
 * and assignOpening opens one at the parameter's first edit. assign writes into an open gesture,
 * or else makes a lone change.
 */
#include "DragGestures.h"

void DragGestures::begin (std::initializer_list<HostParameter*> parameters)
{
    end();

    for (auto* parameter : parameters)
        if (parameter != nullptr)
            open.push_back ({ parameter, HostEditGesture (parameter) });
}

HostEditGesture* DragGestures::gestureOf (const HostParameter* parameter)
{
    for (auto& entry : open)
        if (entry.parameter == parameter)
            return &entry.gesture;

    return nullptr;
}

void DragGestures::assign (HostParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    if (auto* gesture = gestureOf (parameter))
        gesture->setPlainValue (plainValue);
    else
        setPlainValueIfDifferent (parameter, plainValue);
}

void DragGestures::assignOpening (HostParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    auto* gesture = gestureOf (parameter);

    if (gesture == nullptr)
    {
        // push_back may reallocate the vector, so the gesture pointer is taken from back() only
        // after the push.
        open.push_back ({ parameter, HostEditGesture (parameter) });
        gesture = &open.back().gesture;
    }

    gesture->setPlainValue (plainValue);
}

void DragGestures::end()
{
    // Newest first, the reverse of the order in which they began.
    while (! open.empty())
        open.pop_back();
}
