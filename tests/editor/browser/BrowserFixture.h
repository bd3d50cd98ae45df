#pragma once

#include "tests/editor/EditorFixture.h"

#include "tests/engine/presets/PresetTestSupport.h"

#include "editor/browser/BrowserListBoxItem.h"
#include "editor/PluginHeader.h"
#include "editor/browser/PresetBrowser.h"

#include <algorithm>
#include <utility>
#include <vector>

// A home folder of the test's own, made before the fixture's processor looks for user presets.
struct HomeOfTheTest
{
    ScopedHome scopedHome;
};

// The flanger's editor with its preset browser shown, and the user's ways into the browser: rows,
// stars, buttons and keys.
class BrowserFixture : protected HomeOfTheTest, public EditorFixture
{
protected:
    PresetBrowser& openBrowser()
    {
        openEditor();
        auto& opened = browser();
        opened.setVisible (true);
        return opened;
    }

    PresetBrowser& browser() { return *editor->design->header->presetBrowser; }
    PluginHeader& header() { return *editor->design->header; }
    juce::File userFolder() const { return scopedHome.userFolder(); }

    std::vector<juce::String> presetRows() { return namesOf (browser().presetsModel.entries); }

    // The row of a preset in the presets list, found by what it is, not by its name.
    int rowOf (const Preset* preset)
    {
        const auto& entries = browser().presetsModel.entries;
        const auto found = std::find (entries.begin(), entries.end(), preset);
        return found == entries.end() ? -1 : static_cast<int> (found - entries.begin());
    }

    Preset* userPresetOf (const juce::File& file) { return processor.presetStore.userPresetReadFrom (file); }

    // A click on the row's name, as a user picks a group or a preset.
    void clickRow (juce::ListBox& list, int row)
    {
        list.scrollToEnsureRowIsOnscreen (row);
        const auto area = list.getRowPosition (row, true);
        click (list, { area.getX() + area.getWidth() * 2 / 3, area.getCentreY() });
    }

    void clickStar (int row) { clickStar (browser().presetsList, row); }

    void clickStar (juce::ListBox& list, int row)
    {
        list.scrollToEnsureRowIsOnscreen (row);
        auto* item = dynamic_cast<BrowserListBoxItem*> (list.getComponentForRowNumber (row));
        ASSERT_NE (item, nullptr) << "row " << row;
        click (item->iconButton, item->iconButton.getLocalBounds().getCentre());
    }

    void clickButton (juce::Button& button)
    {
        ASSERT_TRUE (button.isShowing()) << button.getButtonText();
        click (button, button.getLocalBounds().getCentre());
    }

    // Keys as the focused text box receives them, each change message handled before the next key.
    static void type (juce::TextEditor& box, const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            box.keyPressed (juce::KeyPress (static_cast<int> (*p), {}, *p));
            drainMessages();
        }
    }

    static void pressKey (juce::TextEditor& box, int keyCode)
    {
        box.keyPressed (juce::KeyPress (keyCode));
        drainMessages();
    }

    // A key as the window hands it on: to the component with the keyboard, then to its parents
    // until one takes it.
    static void pressKeyWithin (juce::Component& focused, int keyCode)
    {
        for (auto* component = &focused; component != nullptr; component = component->getParentComponent())
            if (component->keyPressed (juce::KeyPress (keyCode)))
                break;

        drainMessages();
    }

    // SAVE AS..., the name typed over the last one, SAVE.
    void saveAs (const juce::String& name)
    {
        clickButton (browser().saveAsButton);
        type (browser().saveAsDialog.nameBox, name);
        clickButton (browser().saveAsDialog.saveButton);
    }

    // A browser's SAVE or DELETE, then its dialog's confirm button.
    void confirmWith (juce::Button& button)
    {
        auto* owner = dynamic_cast<PresetBrowser*> (button.getParentComponent());
        ASSERT_NE (owner, nullptr) << button.getButtonText();
        clickButton (button);
        clickButton (owner->confirmDialog.confirmButton);
    }

    void choosePreset (const Preset* preset)
    {
        const int row = rowOf (preset);
        ASSERT_GE (row, 0) << preset->name;
        clickRow (browser().presetsList, row);
        ASSERT_EQ (processor.currentPreset, preset);
    }

    // Every file under the home folder but the settings file (and its lock) and the desktop's
    // caches, relative to the home folder.
    std::vector<juce::String> filesAtHome() const
    {
        const auto settingsFolder = scopedHome.settingsFile().getParentDirectory();
        std::vector<juce::String> files;
        for (const auto& file : scopedHome.folder.findChildFiles (juce::File::findFiles, true, "*"))
            if (! file.isAChildOf (settingsFolder) && ! file.isAChildOf (scopedHome.folder.getChildFile (".cache")))
                files.push_back (file.getRelativePathFrom (scopedHome.folder));
        std::sort (files.begin(), files.end());
        return files;
    }
};

// A browser of a design that names categories and declares preset packs (the flanger's does
// neither), on its own in the fixture's window, over a small store of its own: the derived fixture
// hands it the groups and presets it shows.
class StandaloneBrowserFixture : public BrowserFixture
{
protected:
    explicit StandaloneBrowserFixture (std::vector<juce::String> categories)
        : standalone (std::move (categories), true)
    {
        pack.displayName = "Deep Space";

        parent.setSize (900, 298);
        parent.addAndMakeVisible (standalone);
        standalone.setBounds (0, 0, 900, 298);
    }

    PresetGroup all { "ALL", PresetGroupKind::all };
    PresetGroup user { "USER", PresetGroupKind::user };
    PresetGroup favourites { "FAVOURITES", PresetGroupKind::favourites };
    PresetGroup pack { "DEEP SPACE", PresetGroupKind::pack };
    Preset nebula { "NEBULA", juce::ValueTree ("Parameters"), &pack, false, { "DEEP SPACE" }, { "lead", "pads" } };
    PresetBrowser standalone;
};
