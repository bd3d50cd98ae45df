#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider that leaves the right button to its container's control editor: a right click or
// right drag never moves the value.
class CustomSlider : public juce::Slider
{
public:
    void mouseDown (const juce::MouseEvent& event) override
    {
        if (event.mods.isRightButtonDown())
            return;

        juce::Slider::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (event.mods.isRightButtonDown())
            return;

        juce::Slider::mouseDrag (event);
    }
};
