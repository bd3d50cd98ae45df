/*
 * Builds a group of toggle buttons, one per label, and keeps it in step with one parameter in both
 * directions. A click writes the button's index, or with normalisedValues the index spread over 0
 * to 1, straight to the host parameter. Changes come back through a follower that raises
 * pendingUpdate, and a timer on the message thread turns the latest value into a button index and
 * switches that button on.
 */
#include "RadioContainer.h"

#include <cmath>

RadioContainer::RadioContainer (Parameter* controlParameter, std::string displayName, std::vector<std::string> labels)
    : UIContainer (controlParameter, std::move (displayName))
{
    followColourAndDimming (buttonLookAndFeel);
    buttonLookAndFeel.squareBox = false;

    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto button = std::make_unique<CustomToggleButton>();
        addAndMakeVisible (*button);
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setButtonText (juce::String::fromUTF8 (labels[i].data(), static_cast<int> (labels[i].size())));
        // All buttons share group 1, so JUCE switches the others off when one goes on.
        button->setRadioGroupId (1);

        auto* raw = button.get();
        // The vector owns the button; the lambda keeps its raw pointer and index for the click.
        button->onClick = [this, raw, i] { buttonClicked (*raw, i); };
        buttons.push_back (std::move (button));
    }
}

RadioContainer::~RadioContainer()
{
    // After this no other thread reaches the container.
    follower.stop();
    stopTimer();

    for (auto& button : buttons)
    {
        button->setLookAndFeel (nullptr);
        button.reset();
    }
}

void RadioContainer::buttonClicked (CustomToggleButton& button, size_t index)
{
    // JUCE also runs the handlers of the buttons its radio group switches off; only the clicked
    // button is under the mouse.
    if (button.getState() == juce::Button::buttonNormal)
        return;

    // With three buttons and normalisedValues, index 2 writes 2 / 2 = 1 and index 1 writes 0.5;
    // otherwise the index itself is written.
    float value = static_cast<float> (index);
    if (normalisedValues && buttons.size() > 1)
        value = static_cast<float> (index) / static_cast<float> (buttons.size() - 1);

    setPlainValueIfDifferent (hostParameter, value);
}

void RadioContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    if (parameter == nullptr)
        return;

    hostParameter = findHostParameter (tree, juce::String (parameter->id));

    // Without a host parameter there is nothing to follow or to set.
    if (hostParameter == nullptr)
        return;

    follower.follow (tree, { parameter->id });

    // The current choice shows at the first tick.
    pendingUpdate.store (true, std::memory_order_release);
    startTimer (83);
}

int RadioContainer::indexForValue (float value) const
{
    float position = std::trunc (value);

    // Plain values are truncated toward zero, 1.7 giving 1; normalised ones are scaled and
    // rounded, so over three buttons 0.74 gives round (1.48) = 1.
    if (normalisedValues && buttons.size() > 1)
        position = std::round (value * static_cast<float> (buttons.size() - 1));

    // NaN, infinities and magnitudes of a million or more give -1, which keeps the conversion to
    // int in range.
    return (std::isfinite (position) && std::abs (position) < 1.0e6f) ? static_cast<int> (position) : -1;
}

void RadioContainer::timerCallback()
{
    // Reading and clearing happen in one step, so a change arriving after it raises the flag for
    // the next tick.
    if (! pendingUpdate.exchange (false, std::memory_order_acquire))
        return;

    // A value no button stands for is dropped.
    const int index = indexForValue (follower.latest (0));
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

    // Returning here keeps n from being 0 in the divisions below.
    if (buttons.empty())
        return;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto fi = static_cast<float> (i);
        float bw, bh, x, y;

        if (horizontal)
        {
            // Buttons sit in a row with 2-pixel gaps: width 100 with three buttons gives bw (100 -
            // 4) / 3 = 32 and x 0, 34 and 68.
            bw = (W - (2.0f * n - 2.0f)) / n;
            bh = H - T;
            x = fi * bw + 2.0f * fi;
            y = T;
        }
        else
        {
            // Buttons stack under the title with 2-pixel gaps; a narrow group is W - T + 6 wide
            // and centred, so W 60 and T 20 give bw 46 and x 7.
            bw = narrow ? W - T + 6.0f : W;
            bh = (H - T - (2.0f * n - 2.0f)) / n;
            x = (W - bw) * 0.5f;
            y = fi * bh + T + 2.0f * fi;
        }

        buttons[i]->setBounds (static_cast<int> (x), static_cast<int> (y),
                               juce::jmax (0, static_cast<int> (bw)), juce::jmax (0, static_cast<int> (bh)));
    }
}
