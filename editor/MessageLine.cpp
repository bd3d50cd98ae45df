/*
 * A label that shows itself with text and hides itself when emptied, reporting each time whether
 * its visibility flipped.
 */
#include "MessageLine.h"

#include "PresetChrome.h"

MessageLine::MessageLine (juce::LookAndFeel& lookAndFeel)
{
    setLookAndFeel (&lookAndFeel);
    setJustificationType (juce::Justification::centred);
    setColour (backgroundColourId, PresetChrome::background);
    setColour (outlineColourId, PresetChrome::red);
    setInterceptsMouseClicks (false, false);
}

MessageLine::~MessageLine()
{
    // The look and feel belongs to the caller; the label drops its reference to it before going.
    setLookAndFeel (nullptr);
}

bool MessageLine::show (const juce::String& text)
{
    setText (text, juce::dontSendNotification);

    const bool wasHidden = ! isVisible();
    setVisible (true);
    return wasHidden;
}

bool MessageLine::clear()
{
    setText ({}, juce::dontSendNotification);

    // Clearing a line that was already hidden returns false, so the owner skips laying itself out
    // again.
    const bool wasShown = isVisible();
    setVisible (false);
    return wasShown;
}
