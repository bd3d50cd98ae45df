#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE component that acts on clicks (a button, a list's row) reacting to the left button only.
// JUCE's buttons click on any mouse button, and its list rows select on any, so without this a
// right click (which opens the control editor) or a middle click would act as well.
template <typename JuceComponent>
class LeftButtonOnly : public JuceComponent
{
public:
    using JuceComponent::JuceComponent;

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (pressedWithLeftButton (event))
            JuceComponent::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (pressedWithLeftButton (event))
            JuceComponent::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (pressedWithLeftButton (event))
            JuceComponent::mouseUp (event);
    }

    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        if (pressedWithLeftButton (event))
            JuceComponent::mouseDoubleClick (event);
    }

private:
    // JUCE hands every event of a gesture the buttons held when it began: the release carries the
    // button it lets go, and a second button pressed or let go meanwhile changes nothing. So the
    // left button alone, never the left with another, makes the gesture a left one.
    static bool pressedWithLeftButton (const juce::MouseEvent& event)
    {
        return event.mods.withOnlyMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    }
};
