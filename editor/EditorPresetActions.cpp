// The editor's answers to the header's preset requests (message thread). The header's arrows and
// dice and the browser's groups, filters and files complete the rest of these requests; until they
// exist nothing can make them.

#include "Editor.h"

#include "engine/PluginProcessor.h"

void Editor::refreshPresetList()
{
    auto list = processor.filteredPresets();
    design->header->setPresetList (std::move (list));

    Preset* current = nullptr;
    int index = -1;
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        current = processor.currentPreset;
        index = processor.currentPresetIndex;
    }

    if (current != nullptr)
        design->header->setCurrentPreset (index, false);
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
