#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle that reacts to the left button only. JUCE's buttons click on any mouse button, so
// without this a right click (which opens the control editor) would also switch the toggle.
class CustomToggleButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown())
            juce::ToggleButton::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown())
            juce::ToggleButton::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown())
            juce::ToggleButton::mouseUp (event);
    }
};
