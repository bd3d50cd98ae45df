#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The colours and the shared styling of the preset browser, its dialogs and selectors.
namespace PresetChrome
{
    inline const juce::Colour background { 0xff1d1d1d };
    inline const juce::Colour fill { 0xff252525 };       // the background brightened by 0.04
    inline const juce::Colour accent { 0xff00b8f8 };
    inline const juce::Colour panel { 0xff003d52 };      // the accent darkened by 2.0
    inline const juce::Colour red { 0xffff6759 };
    inline const juce::Colour grey { 0xff808080 };
    inline const juce::Colour white { 0xffffffff };

    // A flat text button drawn by a PresetButtonLookAndFeel: dark fill, darker while pressed, and
    // an outline in the given colour.
    void styleTextButton (juce::TextButton& button, juce::LookAndFeel& lookAndFeel, juce::Colour outline);

    // A one-line text box: dark fill, an outline that turns to the accent while it has the focus,
    // a grey hint while empty, and all its text selected when it gains the focus, so typing
    // replaces it.
    void styleTextBox (juce::TextEditor& box, juce::Colour outline, const juce::String& hint);
}
