/*
 * Keeps one host edit gesture per parameter between a press and its release, and sends each
 * assigned value into that parameter's open gesture or, when it has none, as a change of its own.
 */
#include "DragGestures.h"

void DragGestures::begin (std::initializer_list<HostParameter*> parameters)
{
    end();

    for (auto* parameter : parameters)
        if (parameter != nullptr)
            open.push_back ({ parameter, HostEditGesture (parameter) });
}

void DragGestures::assign (HostParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    for (auto& entry : open)
    {
        if (entry.parameter == parameter)
        {
            entry.gesture.setPlainValue (plainValue);
            // When begin was given the same parameter twice, only its first gesture receives the
            // values.
            return;
        }
    }

    setPlainValueIfDifferent (parameter, plainValue);
}

void DragGestures::end()
{
    // Newest first, the reverse of the order in which they began.
    while (! open.empty())
        open.pop_back();
}
