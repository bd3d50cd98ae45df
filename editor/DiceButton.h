#pragma once

#include "controls/binding/LeftButtonOnly.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The header's randomise button: a die drawn at the button's own size, so its outline stays whole
// however small the editor is; white, dimmer while the mouse is over it or presses it. It rolls on
// the left button only.
class DiceButton : public LeftButtonOnly<juce::Button>
{
public:
    DiceButton();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The outline's thickness for a button of this side: a thirtieth of it, never under one and a
    // half pixels (as the browser's icons are stroked), so the outline stays solid when small.
    static float strokeThickness (float side);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiceButton)
};
