// The current preset in the header and the browser, and the editor's answers to the header's preset
// requests (message thread). The header's arrows and dice and the browser's groups, filters and
// files complete the rest of these requests; until they exist nothing can make them.

#include "Editor.h"

#include "engine/PluginProcessor.h"

void Editor::handOverRestoredState()
{
    juce::String restoredName;
    bool found = false;

    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        restoredName = processor.restoredPresetName;
        found = processor.restoredPresetFound.load();
        processor.stateRestored = false;
    }

    if (found)
        selectCurrentPreset();
    else
        design->header->setPresetName (restoredName);
}

void Editor::selectCurrentPreset()
{
    showFilteredPresets (true);
}

void Editor::refreshPresetList()
{
    showFilteredPresets (false);
}

void Editor::showFilteredPresets (bool justLoaded)
{
    // The current preset's row is its position in the filtered list the browser shows, which
    // filteredPresets() recomputes (-1 when the preset is filtered out). A restore leaves its
    // position in the full list behind instead; selecting that row could load another preset over
    // the restored sound, while selecting the preset's own row loads nothing.
    design->header->setPresetList (processor.filteredPresets());

    Preset* current = nullptr;
    int index = -1;
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        current = processor.currentPreset;
        index = processor.currentPresetIndex;
    }

    if (current != nullptr)
        design->header->setCurrentPreset (index, justLoaded);
}

void Editor::presetSelected (int row)
{
    // Choosing the preset that is already current loads nothing and keeps the modified marker.
    if (! processor.loadPreset (row, true))
        return;

    bool hasCurrent = false;
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        hasCurrent = processor.currentPreset != nullptr;
    }

    if (hasCurrent)
        design->header->setCurrentPreset (row, true);
}

void Editor::groupSelected (PresetListEntry*, int) {}
void Editor::previousPreset() {}
void Editor::nextPreset() {}
void Editor::savePreset (Preset*) {}
void Editor::savePresetAs (juce::String, std::vector<juce::String>) {}
void Editor::deletePreset (juce::String) {}
void Editor::categoriesChanged (std::vector<juce::String>) {}
void Editor::searchTextChanged (juce::String) {}
void Editor::randomiseParameters() {}
