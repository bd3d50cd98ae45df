#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE button that reacts to the left button only. JUCE's buttons click on any mouse button, so
// without this a right click (which opens the control editor) would also trigger the button.
template <typename JuceButton>
class LeftButtonOnly : public JuceButton
{
public:
    using JuceButton::JuceButton;

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown())
            JuceButton::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown())
            JuceButton::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown())
            JuceButton::mouseUp (event);
    }
};
