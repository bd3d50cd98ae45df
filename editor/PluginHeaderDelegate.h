#pragma once

#include "engine/presets/Preset.h"

#include <juce_core/juce_core.h>

#include <vector>

struct Preset;
struct PresetListEntry;

// What the header bar and the preset browser behind it ask of the editor: preset choices, the
// preset files and the dice. Everything runs on the message thread.
class PluginHeaderDelegate
{
public:
    virtual ~PluginHeaderDelegate() = default;

    virtual void groupSelected (PresetListEntry* group, int row) = 0;
    // row: a position in the filtered preset list.
    virtual void presetSelected (int row) = 0;
    virtual void previousPreset() = 0;
    virtual void nextPreset() = 0;
    virtual void savePreset (Preset* preset) = 0;
    virtual void savePresetAs (juce::String name, std::vector<juce::String> categories) = 0;
    // Why name cannot name a user preset; ok when it can.
    virtual juce::Result checkPresetName (juce::String name) = 0;
    // Saving as name would write over a user preset that exists.
    virtual bool replacesUserPreset (juce::String name) = 0;
    virtual void deletePreset (juce::String name) = 0;
    virtual void categoriesChanged (std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged (juce::String text) = 0;
    virtual void refreshPresetList() = 0;
    // A left click on a preset's star: the mark is set (on) or taken away and written to the
    // settings file, and the list shows it.
    virtual void favouriteClicked (Preset& preset, bool on) = 0;
    virtual void randomiseParameters() = 0;
    // Writes the marks not saved yet, then reads the user preset folder and the favourite marks as
    // they are on disk now; tells what became of the current preset's file.
    virtual PresetFileState saveMarksAndRescanUserPresets() = 0;
};
