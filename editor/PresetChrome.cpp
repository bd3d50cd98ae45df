/*
 * Applies the shared browser colours to a text button, drawn by a given look-and-feel, and to a
 * text box. The button only keeps a pointer to the look-and-feel, so the caller must keep it
 * alive.
 */
#include "PresetChrome.h"

#include "controls/look/PresetButtonLookAndFeel.h"

void PresetChrome::styleTextButton (juce::TextButton& button, juce::LookAndFeel& lookAndFeel, juce::Colour outline)
{
    button.setLookAndFeel (&lookAndFeel);
    PresetButtonLookAndFeel::setButtonColours (button, fill, outline, background);
}

void PresetChrome::styleTextBox (juce::TextEditor& box, juce::Colour outline, const juce::String& hint)
{
    box.setColour (juce::TextEditor::backgroundColourId, fill);
    box.setColour (juce::TextEditor::outlineColourId, outline);
    box.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    box.setTextToShowWhenEmpty (hint, grey);
    box.setSelectAllWhenFocused (true);
}
