#pragma once

#include "controls/binding/LeftButtonOnly.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct PresetListEntry;

// The icon at the left of a browser row: a group's kind, or a preset's favourite star. Only a left
// click on the star switches it (the row's handler asks for the mark, which the star then shows):
// it never takes the keyboard, so no Return or Enter, meant for the list or the host, switches a
// mark and writes it.
class BrowserItemButton : public LeftButtonOnly<juce::ToggleButton>
{
public:
    BrowserItemButton();
    ~BrowserItemButton() override;

    // The whole drawing: the icon only, never JUCE's toggle.
    void paint (juce::Graphics& g) override;

    PresetListEntry* entry = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserItemButton)
};
