// The current preset in the header and the browser, and the editor's answers to the header's preset
// requests and its dice (message thread). The browser's groups, filters and files complete the rest
// of these requests; until they exist nothing can make them.

#include "Editor.h"

#include "engine/PluginProcessor.h"

#include "controls/HostParameter.h"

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
void Editor::savePreset (Preset*) {}
void Editor::savePresetAs (juce::String, std::vector<juce::String>) {}
void Editor::deletePreset (juce::String) {}
void Editor::categoriesChanged (std::vector<juce::String>) {}
void Editor::searchTextChanged (juce::String) {}

void Editor::previousPreset()
{
    stepPreset (-1);
}

void Editor::nextPreset()
{
    stepPreset (1);
}

void Editor::stepPreset (int step)
{
    // The list is read afresh: it also finds the current preset's position in it (-1 when the
    // preset is filtered out).
    const auto count = static_cast<int> (processor.filteredPresets().size());

    int index = -1;
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        index = processor.currentPresetIndex + step;

        // Stepping off either end wraps round; from outside the list, back goes to the last preset
        // and forward to the first. An empty list leaves -1, which loads nothing.
        if (index < 0 || index >= count)
            index = step < 0 ? count - 1 : 0;

        processor.currentPresetIndex = index;
    }

    presetSelected (index);
}

void Editor::randomiseParameters()
{
    // Each value takes the ordinary road of an edit, so the engine ramps it, the controls follow
    // and the preset shows as modified; a value that would not change anything is not sent.
    for (const auto& pair : processor.getKernel().randomise())
        setPlainValueIfDifferent (findHostParameter (processor.valueTreeState, juce::String (pair.parameter->id)), pair.value);
}
