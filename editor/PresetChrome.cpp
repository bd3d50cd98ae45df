#include "PresetChrome.h"

void PresetChrome::styleTextButton (juce::TextButton& button, juce::LookAndFeel& lookAndFeel, juce::Colour outline)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::TextButton::buttonOnColourId, background);
    // The look-and-feel draws this colour as the outline.
    button.setColour (juce::TextButton::textColourOnId, outline);
}

void PresetChrome::styleTextBox (juce::TextEditor& box, juce::Colour outline, const juce::String& hint)
{
    box.setColour (juce::TextEditor::backgroundColourId, fill);
    box.setColour (juce::TextEditor::outlineColourId, outline);
    box.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    box.setTextToShowWhenEmpty (hint, grey);
    box.setSelectAllWhenFocused (true);
}
