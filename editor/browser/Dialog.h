#pragma once

#include "controls/look/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A question the preset browser asks over its whole panel: a veil that dims the panel and a box
// holding the dialog's children. Not modal: an ordinary child that covers the panel while shown.
class Dialog : public juce::Component
{
public:
    Dialog();
    ~Dialog() override;

    void paint (juce::Graphics& g) override;

    // Escape is the dialog's CANCEL, from whichever of its children has the keyboard.
    bool keyPressed (const juce::KeyPress& key) override;

    // What CANCEL does: closes the dialog.
    virtual void cancel();

    // Used by the dialog's label and buttons.
    PresetButtonLookAndFeel lookAndFeel;

    // Where the children sit, set by the subclass's layout; the box drawn is a tenth larger on
    // every side.
    juce::Rectangle<float> box;

protected:
    // Sets the box to the dialog's area less the given shares of its width and height on each
    // side, and returns it.
    juce::Rectangle<float> placeBox (float widthShareEachSide, float heightShareEachSide);

    // The two buttons of the bottom row: each half the box wide, halfGap short of the middle.
    void placeButtonRow (juce::Component& left, juce::Component& right, int y, int height, float halfGap);

    // On showing: the dialog in front of the panel, and the child the user acts on first in front
    // of the dialog's other children (it takes the keyboard).
    void bringToFrontWith (juce::Component& first);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
