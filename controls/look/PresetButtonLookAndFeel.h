#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Flat rounded text buttons, pill-shaped toggles and labels of the editor's chrome. Every colour
// comes from the colour ids of the component drawn, set by its owner.
class PresetButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    juce::Font getLabelFont (juce::Label&) override;

    // The Oswald Light font at this height.
    static juce::Font font (float height);

    // A text button's colours as this look-and-feel reads them: its fill, its outline and its fill
    // while pressed (the text itself stays in the button's text colour).
    static void setButtonColours (juce::TextButton& button, juce::Colour fill, juce::Colour outline, juce::Colour pressedFill);
};
