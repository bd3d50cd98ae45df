#pragma once

#include "CommonLookAndFeel.h"

// Draws the controls' toggle buttons (a filled or outlined box with a text or a shape icon) and
// flat text buttons.
class ButtonLookAndFeel : public CommonLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // The icon named by a toggle's text, in a box of this size; empty for an unknown name.
    static juce::Path shapeIcon (const juce::String& name, float boxWidth, float boxHeight);

    // A toggle whose text is a plus or a minus sign draws the sign as bars sized from its box: the
    // font's own signs are a few pixels wide at the value text's height. Empty for any other text.
    static juce::RectangleList<float> signBars (const juce::String& text, juce::Rectangle<float> box);

    juce::String onText { "ON" };
    juce::String offText { "OFF" };
    bool useCustomColours = false;
    juce::Colour textOnColour { 0xff000000 };
    juce::Colour textOffColour { 0xff000000 };
    juce::Colour boxOnColour { 0xff000000 };
    juce::Colour boxOffColour { 0xff000000 };
    bool squareBox = false;
    bool drawShapeIcons = false;
    bool outlineWhenOff = true;
    bool gradientWhenOff = false;
};
