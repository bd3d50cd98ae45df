#pragma once

#include "BrowserListBoxModel.h"
#include "CategoriesSelector.h"
#include "ConfirmDialogDelegate.h"
#include "Overlay.h"
#include "PresetBrowserDelegate.h"
#include "SaveAsDialogDelegate.h"

#include <vector>

struct Preset;
struct PresetGroup;

// The panel in which the user picks a group and a preset. It keeps no preset state of its own:
// it shows the lists it is handed and turns every choice into one call on its delegate.
class PresetBrowser : public Overlay,
                      public BrowserListBoxModelDelegate,
                      public ConfirmDialogDelegate,
                      public SaveAsDialogDelegate,
                      public CategoriesSelectorDelegate
{
public:
    PresetBrowser (std::vector<juce::String> categoryNames, bool hasPresetPacks);
    ~PresetBrowser() override;

    void paint (juce::Graphics& g) override;

    void setGroups (std::vector<PresetGroup*> groups);
    void setPresets (std::vector<Preset*> presets);

    // Selects the row of the current preset in the presets list (an index outside the list clears
    // the selection). A row that was not selected yet is reported like a click.
    void selectPreset (int index, Preset* preset);

    void refreshLists();

    void rowSelected (BrowserListBoxModel* model, PresetListEntry* entry, int row) override;
    void itemChanged (PresetListEntry* entry) override;
    void confirmed (int mode) override;
    void saveAs (juce::String name, std::vector<juce::String> categories) override;
    void categoriesChanged (std::vector<juce::String> selection) override;

    CategoriesSelector categoriesSelector;
    PresetBrowserDelegate* delegate = nullptr;
    const bool hasPresetPacks;
    const std::vector<juce::String> categoryNames;
    juce::ListBox groupsList;
    juce::ListBox presetsList;
    BrowserListBoxModel groupsModel;
    BrowserListBoxModel presetsModel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
