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

void PresetChrome::styleMessage (juce::Label& message, juce::LookAndFeel& lookAndFeel)
{
    message.setLookAndFeel (&lookAndFeel);
    message.setJustificationType (juce::Justification::centred);
    message.setColour (juce::Label::backgroundColourId, background);
    message.setColour (juce::Label::outlineColourId, red);
    message.setInterceptsMouseClicks (false, false);
}
