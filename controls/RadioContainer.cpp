/*
 * Shows a parameter as radio toggles and keeps both sides in step. A click turns its button's
 * index into a plain value for the host parameter. Tree notifications, which may come from other
 * threads, pass the index through atomics to an 83 ms timer that switches the buttons. Nothing is
 * bound until attach finds the host parameter.
 */
#include "RadioContainer.h"

#include <cmath>

RadioContainer::RadioContainer (Parameter* controlParameter, std::string displayName, std::vector<std::string> labels)
    : UIContainer (controlParameter, std::move (displayName))
{
    // The button look-and-feel starts from the base's colour and dimmed state, and setColour and
    // setDimmed keep it in step afterwards.
    buttonLookAndFeel.colour = colour;
    buttonLookAndFeel.dimmed = dimmed;
    buttonLookAndFeel.squareBox = false;

    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto button = std::make_unique<CustomToggleButton>();
        addAndMakeVisible (*button);
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setButtonText (juce::String::fromUTF8 (labels[i].data(), static_cast<int> (labels[i].size())));
        // All buttons share group 1, so switching one on makes JUCE turn the others off.
        button->setRadioGroupId (1);

        auto* raw = button.get();
        button->onClick = [this, raw, i] { buttonClicked (*raw, i); };
        buttons.push_back (std::move (button));
    }
}

RadioContainer::~RadioContainer()
{
    // The listener goes first: after this no other thread can reach the container.
    stopListening();
    stopTimer();

    for (auto& button : buttons)
    {
        button->setLookAndFeel (nullptr);
        button.reset();
    }
}

void RadioContainer::stopListening()
{
    if (valueTreeState != nullptr && parameter != nullptr)
        valueTreeState->removeParameterListener (juce::String (parameter->id), this);

    valueTreeState = nullptr;
}

void RadioContainer::buttonClicked (CustomToggleButton& button, size_t index)
{
    // JUCE also runs the handlers of the buttons its radio group switches off; only the clicked
    // button is under the mouse.
    if (button.getState() == juce::Button::buttonNormal)
        return;

    // With four buttons, index 2 gives plain value 2, or 2/3 ≈ 0.667 when normalisedValues is set.
    // A single button gives 0 either way.
    float value = static_cast<float> (index);
    if (normalisedValues && buttons.size() > 1)
        value = static_cast<float> (index) / static_cast<float> (buttons.size() - 1);

    setPlainValueIfDifferent (hostParameter, value);
}

void RadioContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    if (parameter == nullptr)
        return;

    const juce::String id (parameter->id);
    hostParameter = findHostParameter (tree, id);

    // Without a host parameter there is nothing to follow or to set.
    if (hostParameter == nullptr)
        return;

    // The listener is added before the current value is read. That value goes through
    // parameterChanged, so the first timer tick shows it.
    tree.addParameterListener (id, this);
    valueTreeState = &tree;
    parameterChanged (id, hostParameter->convertFrom0to1 (hostParameter->getValue()));
    startTimer (83);
}

void RadioContainer::parameterChanged (const juce::String&, float newValue)
{
    // With four normalised buttons, 0.667 × 3 = 2.0 rounds to index 2. Without normalisation, 2.9
    // truncates to 2.
    float position = std::trunc (newValue);

    if (normalisedValues && buttons.size() > 1)
        position = std::round (newValue * static_cast<float> (buttons.size() - 1));

    // A value no button stands for (also NaN) is dropped at the next tick.
    const int index = (std::isfinite (position) && std::abs (position) < 1.0e6f) ? static_cast<int> (position) : -1;

    // The index is stored before the release flag, so the timer's acquire exchange is sure to see
    // it.
    pendingIndex.store (index, std::memory_order_relaxed);
    pendingUpdate.store (true, std::memory_order_release);
}

void RadioContainer::timerCallback()
{
    if (! pendingUpdate.exchange (false, std::memory_order_acquire))
        return;

    const int index = pendingIndex.load (std::memory_order_relaxed);
    // dontSendNotification keeps onClick from running, so showing the host's value never writes it
    // back.
    if (index >= 0 && index < static_cast<int> (buttons.size()))
        buttons[static_cast<size_t> (index)]->setToggleState (true, juce::dontSendNotification);
}

void RadioContainer::resized()
{
    UIContainer::resized();

    const auto n = static_cast<float> (buttons.size());
    const auto T = static_cast<float> (titleHeight);
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    if (buttons.empty())
        return;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto fi = static_cast<float> (i);
        float bw, bh, x, y;

        if (horizontal)
        {
            // Gaps of 2 px separate the buttons. For example, n = 3 and W = 100 give a width of
            // (100 - 4) / 3 = 32, with x at 0, 34 and 68.
            bw = (W - (2.0f * n - 2.0f)) / n;
            bh = H - T;
            x = fi * bw + 2.0f * fi;
            y = T;
        }
        else
        {
            // A narrow column makes the buttons W - T + 6 wide, centred by x. For example, W = 60
            // and T = 20 give a width of 46 at x = 7.
            bw = narrow ? W - T + 6.0f : W;
            bh = (H - T - (2.0f * n - 2.0f)) / n;
            x = (W - bw) * 0.5f;
            y = fi * bh + T + 2.0f * fi;
        }

        buttons[i]->setBounds (static_cast<int> (x), static_cast<int> (y),
                               juce::jmax (0, static_cast<int> (bw)), juce::jmax (0, static_cast<int> (bh)));
    }
}

void RadioContainer::setColour (juce::Colour newColour)
{
    UIContainer::setColour (newColour);
    buttonLookAndFeel.colour = newColour;
}

void RadioContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    buttonLookAndFeel.dimmed = shouldBeDimmed;
    repaint();
}
