// The current preset in the header and the browser, and the editor's answers to the header's and
// the browser's preset requests: groups, filters, stepping, saving and deleting user presets, and
// the dice (message thread).

#include "Editor.h"

#include "editor/browser/PresetBrowser.h"

#include "engine/PluginProcessor.h"
#include "engine/presets/PresetNames.h"

#include "controls/binding/HostParameter.h"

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

void Editor::favouriteClicked (Preset& preset, bool on)
{
    // The store changes the mark under its lock, which a host restoring a state on its own thread
    // takes to read the presets. The mark goes to the settings file at once, merged with what
    // other instances marked, whose marks then show here too.
    processor.presetStore.setFavourite (preset, on);
    processor.saveFavourites();
    refreshPresetList();
    tellFavouritesWrite();
    tellUserFoldersUnusable();
}

juce::String Editor::favouritesWriteMessage (PresetSettings::Outcome outcome)
{
    switch (outcome)
    {
        case PresetSettings::Outcome::unreadable: return "Favourites cannot be saved now: the settings file cannot be read";
        case PresetSettings::Outcome::failed:     return "Favourites cannot be saved now: the disk refused the write";
        case PresetSettings::Outcome::tooLong:    return "Favourites cannot be saved now: the settings file would be too long";
        default:                                  return "Favourites are saved again";
    }
}

void Editor::tellFavouritesWrite()
{
    using Outcome = PresetSettings::Outcome;

    auto outcome = processor.lastFavouritesWrite();
    if (outcome == Outcome::unchanged)
        outcome = Outcome::written;

    // A busy lock is no failure: the next write tries again. A failure is told whenever its line is
    // not in view, however often it was told before: each star that fails is a mark still pending.
    const bool failed = outcome != Outcome::written && outcome != Outcome::busy;
    auto& browser = presetBrowser();

    if (failed || (outcome == Outcome::written && toldFavouritesWrite != Outcome::written))
    {
        toldFavouritesWrite = outcome;
        if (const auto text = favouritesWriteMessage (outcome); ! browser.isShowingMessage (text))
            browser.showMessage (text);
        return;
    }

    // Nothing new to say; a failure still in view stays, any other line belonged to an earlier
    // action.
    if (toldFavouritesWrite == Outcome::written || ! browser.isShowingMessage (favouritesWriteMessage (toldFavouritesWrite)))
        browser.clearMessage();
}

PresetFileState Editor::saveMarksAndReloadUserPresets()
{
    processor.saveFavourites();
    const auto current = processor.reloadUserPresetsAndFavourites();

    if (processor.presetStore.takeUnreadableNameNotice())
        presetBrowser().addNotice ("A preset file with an unreadable name was skipped");

    return current;
}

PresetFileState Editor::saveMarksAndRescanUserPresets()
{
    const auto current = saveMarksAndReloadUserPresets();
    showFilteredPresets (false);

    tellUserFoldersUnusable();

    // The current preset's file went or holds no preset now: nothing is current, so SAVE and
    // DELETE have nothing to act on (SAVE AS writes the sound again).
    if (current != PresetFileState::preset)
        presetBrowser().selectPreset (-1, nullptr);

    return current;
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
    const auto result = processor.loadPresetAt (row, true);

    // A user preset is read from its file as it is now; one another instance deleted or spoiled
    // meanwhile loads nothing, and the list is brought up to date.
    if (result == PresetLoadResult::fileDeleted || result == PresetLoadResult::fileUnreadable)
    {
        saveMarksAndRescanUserPresets();

        bool hasCurrent = false;
        {
            const juce::ScopedLock sl (processor.getPresetStoreLock());
            hasCurrent = processor.currentPreset != nullptr;
        }

        // The clicked row now shows another preset: no row is selected but the current preset's.
        if (! hasCurrent)
            presetBrowser().presetsList.deselectAllRows();

        showLoadMessage (result == PresetLoadResult::fileDeleted ? "Not loaded: the preset was deleted meanwhile"
                                                                  : "Not loaded: the preset's file cannot be read");
        return;
    }

    if (result != PresetLoadResult::loaded)
        return;

    // What an earlier action said is no longer news once another preset loaded.
    presetBrowser().clearMessage();
    design->header->notice.clear();

    bool hasCurrent = false;
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        hasCurrent = processor.currentPreset != nullptr;
    }

    if (hasCurrent)
        design->header->setCurrentPreset (row, true);
}

PresetBrowser& Editor::presetBrowser() const
{
    return *design->header->presetBrowser;
}

void Editor::showLoadMessage (const juce::String& text)
{
    presetBrowser().showMessage (text);

    // The header's line is as wide as the title: it says why nothing loaded, and the browser's
    // line says it too, with anything the rescan found.
    if (! presetBrowser().isVisible())
        design->header->notice.show (text);
}

void Editor::groupSelected (PresetListEntry* group, int)
{
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        processor.selectedGroup = group != nullptr && group->isGroup ? static_cast<PresetGroup*> (group) : nullptr;
    }

    refreshPresetList();
}

void Editor::categoriesChanged (std::vector<juce::String> categories)
{
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        processor.categoryFilter = std::move (categories);
    }

    refreshPresetList();
}

void Editor::searchTextChanged (juce::String text)
{
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        processor.searchText = text;
    }

    refreshPresetList();
}

void Editor::savePreset (Preset* preset)
{
    if (preset == nullptr)
        return;

    // A user preset goes back into the file it was read from: its name is held in upper case,
    // and on a file system that tells case apart the name alone could make a second file.
    if (preset->isUser && preset->sourceFile != juce::File())
        writeUserPreset (preset->sourceFile, preset->categories);
    else
        savePresetAs (preset->name, preset->categories);
}

void Editor::savePresetAs (juce::String name, std::vector<juce::String> categories)
{
    // The name may be typed or come from a host project: it becomes a file only as one legal file
    // name inside the user preset folder.
    const auto nameCheck = processor.checkUserPresetName (name);
    if (nameCheck.failed())
    {
        presetBrowser().showMessage ("Not saved: " + nameCheck.getErrorMessage());
        return;
    }

    writeUserPreset (processor.userPresetFile (name), std::move (categories));
}

juce::Result Editor::checkPresetName (juce::String name)
{
    return processor.checkUserPresetName (name);
}

bool Editor::replacesUserPreset (juce::String name)
{
    if (processor.checkUserPresetName (name).failed())
        return false;

    // The file a save as would write: that of a user preset of the same name, or a file another
    // instance wrote since the last scan.
    const auto file = processor.userPresetFile (name);
    return processor.presetStore.userPresetReadFrom (file) != nullptr || file.existsAsFile();
}

void Editor::writeUserPreset (juce::File file, std::vector<juce::String> categories)
{
    // On failure nothing is rescanned or reloaded: the edited sound and its "*" stay as they are.
    const auto written = processor.writeUserPreset (file, std::move (categories));
    if (written.failed())
    {
        presetBrowser().showMessage ("Not saved: " + written.getErrorMessage());
        return;
    }

    // The rescan deletes the user presets the browser points at: it gets the new list at once.
    saveMarksAndReloadUserPresets();
    design->header->setPresetList (processor.filteredPresets());

    // The preset just written, by its file: a factory preset or another file may bear its name.
    if (processor.selectUserPresetFile (file, true))
        showFilteredPresets (true);
}

Preset* Editor::userPresetToDelete (const juce::String& name)
{
    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());

        if (auto* current = processor.currentPreset; current != nullptr && PresetNames::same (current->name, name))
            return current->isUser ? current : nullptr;
    }

    return processor.presetStore.userPresetReadFrom (processor.userPresetFile (name));
}

void Editor::deletePreset (juce::String name)
{
    auto* preset = userPresetToDelete (name);
    if (preset == nullptr)
        return;

    const auto deleted = processor.deleteUserPreset (*preset);
    if (deleted.failed())
    {
        presetBrowser().showMessage ("Not deleted: " + deleted.getErrorMessage());
        return;
    }

    saveMarksAndReloadUserPresets();
    design->header->setPresetList (processor.filteredPresets());
    presetBrowser().refreshLists();

    {
        const juce::ScopedLock sl (processor.getPresetStoreLock());
        processor.currentPreset = nullptr;
    }

    presetBrowser().selectPreset (-1, nullptr);
}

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

void Editor::tellUserFoldersUnusable()
{
    if (const auto why = processor.userFoldersUnusable(); why.isNotEmpty())
        presetBrowser().showMessage ("User presets and favourites are off: " + why);
}
