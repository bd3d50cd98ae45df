#pragma once

#include "BrowserListBoxModel.h"
#include "CategoriesSelector.h"
#include "ConfirmDialog.h"
#include "editor/MessageLine.h"
#include "editor/overlays/Overlay.h"
#include "PresetBrowserDelegate.h"
#include "PresetPackInfoView.h"
#include "SaveAsDialog.h"

#include "controls/binding/LeftButtonOnly.h"
#include "controls/look/PresetButtonLookAndFeel.h"

#include <optional>
#include <vector>

struct Preset;
struct PresetGroup;

// The panel in which the user picks a group and a preset, searches, marks favourites and saves,
// overwrites or deletes user presets. It keeps no preset state of its own: it shows the lists it
// is handed and turns every choice into one call on its delegate.
class PresetBrowser : public Overlay,
                      public BrowserListBoxModelDelegate,
                      public ConfirmDialogDelegate,
                      public SaveAsDialogDelegate,
                      public CategoriesSelectorDelegate
{
public:
    // The category buttons and the pack panel appear only for designs that name categories or
    // declare preset packs.
    PresetBrowser (std::vector<juce::String> categoryNames, bool hasPresetPacks);
    ~PresetBrowser() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void setGroups (std::vector<PresetGroup*> groups);
    void setPresets (std::vector<Preset*> presets);

    // Selects the row of the current preset in the presets list (an index outside the list clears
    // the selection; a row that was not selected yet is reported like a click), enables SAVE and
    // DELETE for a user preset only, rings the preset's categories and shows its group's pack.
    void selectPreset (int index, Preset* preset);

    void refreshLists();

    // A short line under the presets list, which is a row shorter while it shows, telling the user
    // what became of the last action; the next action replaces or clears it, and it goes when the
    // browser closes. One raised while the browser is closed shows when it opens.
    void showMessage (const juce::String& text);
    void clearMessage();
    // Whether the line shows this message now.
    bool isShowingMessage (const juce::String& text) const;

    // Something the user is to know that was found on the way (a preset file a rescan skipped):
    // shown at once, after the message in the line, and kept after the next message, which would
    // otherwise hide it before it was seen.
    void addNotice (const juce::String& text);

    void rowSelected (BrowserListBoxModel* model, PresetListEntry* entry, int row) override;
    void favouriteClicked (Preset& preset, bool on) override;
    void confirmed (int mode) override;
    void cancelled (int mode) override;
    juce::Result saveAs (juce::String name, std::vector<juce::String> categories) override;
    void categoriesChanged (std::vector<juce::String> selection) override;

    CategoriesSelector categoriesSelector;
    PresetBrowserDelegate* delegate = nullptr;
    const bool hasPresetPacks;
    const std::vector<juce::String> categoryNames;
    PresetPackInfoView packInfoView;
    juce::Image userGroupImage;
    juce::ListBox groupsList;
    juce::ListBox presetsList;
    BrowserListBoxModel groupsModel;
    BrowserListBoxModel presetsModel;
    juce::TextEditor searchBox;
    LeftButtonOnly<juce::TextButton> saveButton;
    LeftButtonOnly<juce::TextButton> saveAsButton;
    LeftButtonOnly<juce::TextButton> deleteButton;
    LeftButtonOnly<juce::TextButton> doneButton;
    PresetButtonLookAndFeel lookAndFeel;
    ConfirmDialog confirmDialog { this };
    SaveAsDialog saveAsDialog { this };
    MessageLine message { lookAndFeel };

private:
    // A save as that waits for the answer to the overwrite question.
    struct PendingSaveAs
    {
        juce::String name;
        std::vector<juce::String> categories;
    };

    void addButtons();
    // SAVE (mode 1) or DELETE (mode 0): the question, when the current preset is still there.
    void askToConfirm (int mode);
    // Saves pending marks and rescans the user presets (the delegate's saveMarksAndRescanUserPresets);
    // false, with a message, when the current preset's file has gone or holds no preset now, so
    // there is nothing to save over or delete.
    bool saveMarksAndRescanForCurrentPreset (int mode);
    void askToOverwrite (PendingSaveAs save);
    void layOutLists (juce::Rectangle<int> content, float margin);
    void layOutButtons (juce::Rectangle<int> content, float margin);

    void showLine();

    std::optional<PendingSaveAs> pendingSaveAs;

    // The line is the message, the notices it took along, and the notices that came after it.
    juce::String lineMessage;
    juce::StringArray noticesTaken;
    juce::StringArray noticesPending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
