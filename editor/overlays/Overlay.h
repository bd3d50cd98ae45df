#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel the editor shows over its pages: inset by 2 % of the width and 1 % of the height,
// painted as a rounded rectangle in the background colour at the subclass's opacity, and hidden
// by a click beside it.
class Overlay : public juce::Component
{
public:
    Overlay();
    ~Overlay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The panel inside this size.
    static juce::Rectangle<int> panelWithin (int width, int height);

    juce::Rectangle<int> panel;
    // 0..1, set by each subclass.
    float panelAlpha = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};
