/*
 * Wires the browser's two list boxes to their models and hands every choice to the delegate, doing
 * nothing while no delegate is set. The choices come from the lists, the confirm dialog, the
 * save-as dialog and the category selector. setGroups and setPresets give entries to the models,
 * then refreshLists makes both list boxes read them again. The models report row clicks back
 * through rowSelected, which tells the two lists apart by the model's address.
 */
#include "PresetBrowser.h"

#include "engine/Preset.h"

PresetBrowser::PresetBrowser (std::vector<juce::String> names, bool packs)
    : hasPresetPacks (packs), categoryNames (std::move (names))
{
    // Without category names the selector is neither wired nor shown.
    if (! categoryNames.empty())
    {
        categoriesSelector.delegate = this;
        categoriesSelector.setCategories (categoryNames);
        addAndMakeVisible (categoriesSelector);
    }

    groupsModel.delegate = this;
    presetsModel.delegate = this;
    groupsList.setModel (&groupsModel);
    presetsList.setModel (&presetsModel);
    addAndMakeVisible (groupsList);
    addAndMakeVisible (presetsList);
}

PresetBrowser::~PresetBrowser()
{
    // The models are declared after the list boxes, so they are destroyed first; clearing the
    // models here keeps the list boxes from holding pointers to destroyed models.
    groupsList.setModel (nullptr);
    presetsList.setModel (nullptr);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    // The accent darkened by 2.0, nearly opaque.
    g.setColour (juce::Colour (0xe6003d52));

    const auto area = panel.toFloat();
    g.fillRoundedRectangle (area, area.getHeight() * 0.015f);
}

void PresetBrowser::setGroups (std::vector<PresetGroup*> groups)
{
    groupsModel.setEntries ({ groups.begin(), groups.end() });
    refreshLists();
}

void PresetBrowser::setPresets (std::vector<Preset*> presets)
{
    presetsModel.setEntries ({ presets.begin(), presets.end() });
    refreshLists();
}

void PresetBrowser::refreshLists()
{
    groupsList.updateContent();
    presetsList.updateContent();
    presetsList.repaint();
}

void PresetBrowser::selectPreset (int index, Preset* preset)
{
    juce::ignoreUnused (preset);
    presetsList.selectRow (index);
}

void PresetBrowser::rowSelected (BrowserListBoxModel* model, PresetListEntry* entry, int row)
{
    if (model == &groupsModel)
    {
        // The preset selection is dropped before the delegate hears of the group, so no preset row
        // stays selected across the change.
        presetsList.deselectAllRows();

        if (delegate != nullptr)
            delegate->groupSelected (entry, row);
    }
    else if (model == &presetsModel)
    {
        if (delegate != nullptr)
            delegate->presetSelected (row);
    }
}

void PresetBrowser::itemChanged (PresetListEntry*)
{
    if (delegate != nullptr)
        delegate->refreshPresetList();
}

void PresetBrowser::confirmed (int mode)
{
    // Mode 1 asks the delegate to save the current preset, and mode 0 clears the preset selection
    // and asks it to delete; any other mode does nothing.
    if (mode == 1)
    {
        if (delegate != nullptr)
            delegate->saveCurrentPreset();
    }
    else if (mode == 0)
    {
        presetsList.deselectAllRows();

        if (delegate != nullptr)
            delegate->deleteCurrentPreset();
    }
}

void PresetBrowser::saveAs (juce::String name, std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->savePresetAs (name, categories);
}

void PresetBrowser::categoriesChanged (std::vector<juce::String> selection)
{
    if (delegate != nullptr)
        delegate->categoriesChanged (selection);
}
