#pragma once

#include "engine/presets/Preset.h"

#include <juce_core/juce_core.h>

#include <vector>

struct Preset;
struct PresetListEntry;

// What the preset browser asks of the header that owns it.
class PresetBrowserDelegate
{
public:
    virtual ~PresetBrowserDelegate() = default;

    virtual void groupSelected (PresetListEntry* group, int row) = 0;
    virtual void presetSelected (int row) = 0;
    virtual void saveCurrentPreset() = 0;
    // categories: lower case.
    virtual void savePresetAs (juce::String name, std::vector<juce::String> categories) = 0;
    // Before a typed name is saved as: why it cannot name a user preset (ok when it can), and
    // whether saving would write over a user preset that exists (the name compared as preset
    // names are), which the user is asked about first.
    virtual juce::Result checkPresetName (juce::String name) = 0;
    virtual bool replacesUserPreset (juce::String name) = 0;
    virtual void deleteCurrentPreset() = 0;
    virtual void categoriesChanged (std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged (juce::String text) = 0;
    virtual void refreshPresetList() = 0;
    // A left click on a preset's star: the preset is to be marked (on) or unmarked.
    virtual void favouriteClicked (Preset& preset, bool on) = 0;
    // Writes the marks not saved yet, then reads the user preset folder and the favourite marks
    // again, so that the lists and the checks that follow see what other instances saved, deleted
    // and marked meanwhile; the lists and the current preset's row come back through the usual
    // calls (setPresets, selectPreset), and what the rescan skipped through addNotice. Tells what
    // became of the current preset's file: deleted or unreadable when it was taken out, so that
    // there is nothing to save over or delete.
    virtual PresetFileState saveMarksAndRescanUserPresets() = 0;
};
