// Saving, overwriting and deleting user presets from the browser: the files they act on, the
// preset they leave current, and what a refused name or a failed file operation leaves behind.

#include "BrowserFixture.h"

#include "tests/engine/presets/FilePermissions.h"

#include <optional>

using FP = FlangerParameter::Index;

TEST_F (BrowserFixture, SaveAsWritesTheNameAsTypedAndMakesThatPresetCurrent)
{
    auto& shown = openBrowser();
    // The edit made before any save puts the asterisk marker on the header's name; each save in
    // the loop must clear the marker while keeping the value at 42.
    setPlainValue (FP::dryWet, 42.0f);
    // The test runs the editor's timer callback by hand before each read of the shown name, so the
    // name reflects the latest parameter change without waiting for the timer.
    editor->timerCallback();
    ASSERT_EQ (shownName(), "*4BARS");

    // "4bars" also names a factory preset: the preset made current is the user preset just written.
    // White space at the ends of a typed name is no part of it (here a space, a no-break space and
    // an ideographic space).
    const struct
    {
        // The typed text is raw UTF-8 and is decoded with CharPointer_UTF8 before use; the name is
        // the file stem the save is expected to produce after trimming.
        const char* typed; // UTF-8
        const char* name;
    } cases[] = {
        { "My Take", "My Take" },
        { "4bars", "4bars" },
        { " \xc2\xa0Slow  Wash\xe3\x80\x80 ", "Slow  Wash" },
    };

    // The cases share one processor and one folder, so each save sees the files of the saves
    // before it.
    for (const auto& c : cases)
    {
        const juce::String name (juce::CharPointer_UTF8 (c.name));
        SCOPED_TRACE (name);
        saveAs (juce::CharPointer_UTF8 (c.typed));

        // The file keeps the case and the inner double space of the typed name: " \xc2\xa0Slow
        // Wash\xe3\x80\x80 " is trimmed to "Slow  Wash" and written as "Slow  Wash.fgprs".
        const auto file = userFolder().getChildFile (name + ".fgprs");
        ASSERT_TRUE (file.existsAsFile());
        const auto text = file.loadFileAsString();
        // These checks pin the exact bytes of the written document: a UTF-8 XML declaration
        // followed by CR LF line endings.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        EXPECT_TRUE (text.contains ("<key>DryWet</key>\r\n"));

        ASSERT_NE (processor.currentPreset, nullptr);
        EXPECT_TRUE (processor.currentPreset->isUser);
        EXPECT_EQ (processor.currentPreset->sourceFile, file);
        // Only the preset's name is upper-cased, so "My Take" on disk is listed as "MY TAKE".
        EXPECT_EQ (processor.currentPreset->name, name.toUpperCase());
        EXPECT_EQ (shown.presetsList.getSelectedRow(), rowOf (processor.currentPreset));
        // Both buttons become enabled because the current preset is now a user preset, unlike the
        // factory 4BARS the test started from.
        EXPECT_TRUE (shown.saveButton.isEnabled());
        EXPECT_TRUE (shown.deleteButton.isEnabled());
        EXPECT_FALSE (shown.message.isVisible());

        editor->timerCallback();
        EXPECT_EQ (shownName(), name.toUpperCase()) << "the saved sound is no longer modified";
        EXPECT_NEAR (plainValue (FP::dryWet), 42.0f, 1.0e-3f);
    }

    // Exactly these three files exist under the test home, so saving "4bars" wrote a user file of
    // its own and left the factory preset of that name alone.
    EXPECT_EQ (filesAtHome(), (std::vector<juce::String> { "Documents/KOVRIN/KOVRIN Flanger/4bars.fgprs",
                                                           "Documents/KOVRIN/KOVRIN Flanger/My Take.fgprs",
                                                           "Documents/KOVRIN/KOVRIN Flanger/Slow  Wash.fgprs" }));
}

TEST_F (BrowserFixture, SaveAsOntoAUserPresetAsksFirstAndWritesOnlyWhenConfirmed)
{
    const auto sweep = userFolder().getChildFile ("My Sweep.fgprs");
    const auto cafe = userFolder().getChildFile (juce::CharPointer_UTF8 ("Caf\xc3\xa9.fgprs"));
    writeFile (sweep, presetDocument ({ { "DryWet", "11" } }));
    writeFile (cafe, presetDocument ({ { "DryWet", "22" } }));
    processor.loadUserPresets();

    // Another instance saved this one after the scan: no preset here knows it, but the file is there.
    const auto later = userFolder().getChildFile ("Later.fgprs");
    writeFile (later, presetDocument ({ { "DryWet", "33" } }));
    // The snapshot already includes Later.fgprs, so every later comparison with it demands that no
    // save creates a new file.
    const auto files = filesAtHome();

    auto& shown = openBrowser();
    auto& question = shown.confirmDialog;
    auto& dialog = shown.saveAsDialog;

    const struct
    {
        const char* typed; // UTF-8
        juce::File file;
        float value;
        // The header name expected after the confirmed save, in the preset's upper-case form.
        const char* shown;
    } cases[] = {
        { "my sweep", sweep, 61.0f, "MY SWEEP" },
        { "caf\xc3\xa9", cafe, 62.0f, "CAF\xc3\x89" }, // café and CAFÉ, whatever the process's locale
        { "Later", later, 63.0f, "LATER" },
        // The same names with white space at their ends: no second preset that looks the same.
        { "My Sweep ", sweep, 64.0f, "MY SWEEP" },
        { "\xc2\xa0 Later\xe2\x80\x83", later, 65.0f, "LATER" }, // a no-break space and an em space
    };

    // Each case sets a different value, 61 to 65, so the text of a file shows which save last
    // reached it.
    for (const auto& c : cases)
    {
        const juce::String typed (juce::CharPointer_UTF8 (c.typed));
        SCOPED_TRACE (typed);
        // The file's text is read again in each case because earlier cases rewrite the same files.
        const auto before = c.file.loadFileAsString();
        setPlainValue (FP::dryWet, c.value);

        // The overwrite question in the dialog's place; nothing written yet.
        saveAs (typed);
        ASSERT_TRUE (question.isVisible());
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_EQ (question.question.getText(), "Are you sure you want to overwrite this preset?");
        EXPECT_EQ (question.confirmButton.getButtonText(), "SAVE");
        EXPECT_EQ (c.file.loadFileAsString(), before);

        // CANCEL goes back to the name, still nothing written.
        clickButton (question.cancelButton);
        EXPECT_FALSE (question.isVisible());
        ASSERT_TRUE (dialog.isVisible());
        // The name box still holds the text exactly as typed, trailing white space included, for
        // example "My Sweep ".
        EXPECT_EQ (dialog.nameBox.getText(), typed);
        EXPECT_EQ (c.file.loadFileAsString(), before);
        EXPECT_EQ (filesAtHome(), files);

        // Asked again and confirmed, the preset's own file takes the sound.
        clickButton (dialog.saveButton);
        // Clicking SAVE again raises the same question, and only its confirm button writes.
        clickButton (question.confirmButton);
        EXPECT_FALSE (question.isVisible());
        EXPECT_FALSE (dialog.isVisible());
        // The value is written as a whole number inside a real element: static_cast<int> (61.0f)
        // gives "61", so the file must hold "<real>61</real>".
        EXPECT_TRUE (c.file.loadFileAsString().contains ("<real>" + juce::String (static_cast<int> (c.value)) + "</real>"))
            << c.file.loadFileAsString();
        // An unchanged file list means "my sweep" went into the existing "My Sweep.fgprs" rather
        // than a new lower-case file.
        EXPECT_EQ (filesAtHome(), files);
        ASSERT_NE (processor.currentPreset, nullptr);
        // Even Later, which the scan before the browser opened did not see, ends up as the current
        // preset read from its own file.
        EXPECT_EQ (processor.currentPreset, userPresetOf (c.file));
        editor->timerCallback();
        EXPECT_EQ (shownName(), juce::String (juce::CharPointer_UTF8 (c.shown)));
    }

    // A save as declined leaves nothing behind for SAVE, which overwrites the current preset.
    choosePreset (userPresetOf (sweep));
    // The current preset is MY SWEEP here, so SAVE must write to its file and not to the Café file
    // named in the declined save as.
    setPlainValue (FP::dryWet, 70.0f);
    const auto cafeText = cafe.loadFileAsString();
    // The upper-case spelling of Café still matches the existing file, so the overwrite question
    // appears and is declined twice.
    saveAs (juce::CharPointer_UTF8 ("CAF\xc3\x89"));
    clickButton (question.cancelButton);
    clickButton (dialog.cancelButton);
    confirmWith (shown.saveButton);
    EXPECT_TRUE (sweep.loadFileAsString().contains ("<real>70</real>"));
    EXPECT_EQ (cafe.loadFileAsString(), cafeText);
}

TEST_F (BrowserFixture, OverwriteAndDeleteActOnTheFileThePresetWasReadFrom)
{
    // Two files whose presets share the name TAKE, a third that must never change.
    const auto lower = userFolder().getChildFile ("take.fgprs");
    const auto upper = userFolder().getChildFile ("Take.fgprs");
    const auto other = userFolder().getChildFile ("Other.fgprs");
    writeFile (lower, presetDocument ({ { "DryWet", "11" } }));
    writeFile (upper, presetDocument ({ { "DryWet", "22" } }));
    writeFile (other, presetDocument ({ { "DryWet", "33" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();

    // Both files yield a preset named TAKE, so the preset is looked up by its source file rather
    // than by name.
    choosePreset (userPresetOf (upper));
    EXPECT_NEAR (plainValue (FP::dryWet), 22.0f, 1.0e-3f);
    setPlainValue (FP::dryWet, 55.0f);
    // confirmWith presses the button and then confirms the question it raises.
    confirmWith (shown.saveButton);

    EXPECT_TRUE (upper.loadFileAsString().contains ("<real>55</real>")) << upper.loadFileAsString();
    EXPECT_TRUE (lower.loadFileAsString().contains ("<real>11</real>"));
    // The upper-case name is only the displayed form; no file may be created from it.
    EXPECT_FALSE (userFolder().getChildFile ("TAKE.fgprs").exists()) << "no file under the upper-case name";
    EXPECT_EQ (processor.currentPreset, userPresetOf (upper));
    EXPECT_EQ (shown.presetsList.getSelectedRow(), rowOf (processor.currentPreset));

    confirmWith (shown.deleteButton);
    EXPECT_FALSE (upper.exists());
    EXPECT_TRUE (lower.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    // Deleting the current preset leaves no preset current and no row selected.
    EXPECT_EQ (processor.currentPreset, nullptr);
    EXPECT_EQ (shown.presetsList.getSelectedRow(), -1);
    EXPECT_FALSE (shown.saveButton.isEnabled()) << "nothing left to overwrite";
    EXPECT_FALSE (shown.deleteButton.isEnabled());
    const auto rows = presetRows();
    // Exactly one TAKE row remains, and the lookup that follows shows it comes from the lower-case
    // file.
    EXPECT_EQ (std::count (rows.begin(), rows.end(), "TAKE"), 1);
    EXPECT_NE (rowOf (userPresetOf (lower)), -1);
    // The delete leaves the parameters as they were, still at 55.
    EXPECT_NEAR (plainValue (FP::dryWet), 55.0f, 1.0e-3f) << "deleting keeps the sound";
}

TEST_F (BrowserFixture, FavouriteMarksOfUserPresetsSurviveTheRescansOfSavesAndDeletes)
{
    writeFile (userFolder().getChildFile ("Keep.fgprs"), presetDocument ({ { "DryWet", "11" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();

    // The preset is looked up afresh after each action instead of through a kept pointer, so the
    // check also covers rescans that may build new preset objects.
    const auto kept = userFolder().getChildFile ("Keep.fgprs");
    clickStar (rowOf (userPresetOf (kept)));
    ASSERT_TRUE (userPresetOf (kept)->favourite);

    saveAs ("Passing");
    EXPECT_TRUE (userPresetOf (kept)->favourite) << "after a save as";

    choosePreset (userPresetOf (kept));
    confirmWith (shown.saveButton);
    EXPECT_TRUE (userPresetOf (kept)->favourite) << "after overwriting it";

    choosePreset (userPresetOf (userFolder().getChildFile ("Passing.fgprs")));
    confirmWith (shown.deleteButton);
    EXPECT_TRUE (userPresetOf (kept)->favourite) << "after deleting another";

    // Row 2 of the groups list is FAVOURITES.
    clickRow (shown.groupsList, 2);
    EXPECT_EQ (presetRows(), (std::vector<juce::String> { "KEEP" }));

    // Deleting the favourite itself takes its mark away rather than keeping it for a file that
    // may come back: a later preset of that name is no favourite.
    choosePreset (userPresetOf (kept));
    confirmWith (shown.deleteButton);
    EXPECT_EQ (presetRows(), std::vector<juce::String>());
    // favouritesOnDisk reads the marks stored in the settings file; after the delete, KEEP must be
    // gone from it as well as from the list.
    EXPECT_FALSE (favouritesOnDisk (scopedHome.settingsFile()).contains ("KEEP"));

    clickRow (shown.groupsList, 0);
    // The new save recreates the same file path, so userPresetOf finds a preset again, but it must
    // carry no mark.
    saveAs ("Keep");
    ASSERT_NE (userPresetOf (kept), nullptr);
    EXPECT_FALSE (userPresetOf (kept)->favourite);
    clickRow (shown.groupsList, 2);
    EXPECT_EQ (presetRows(), std::vector<juce::String>());
}

TEST_F (BrowserFixture, AFailedWriteKeepsTheEditedSoundAndTellsTheUser)
{
    const auto mine = userFolder().getChildFile ("Mine.fgprs");
    writeFile (mine, presetDocument ({ { "DryWet", "11" } }));
    // A folder takes the path a save named "Blocked" would write to.
    ASSERT_TRUE (userFolder().getChildFile ("Blocked.fgprs").createDirectory().wasOk());
    processor.loadUserPresets();
    auto& shown = openBrowser();
    choosePreset (userPresetOf (mine));
    const auto original = mine.loadFileAsString();

    FilePermissionsEnforced enforced;

    const struct
    {
        const char* what;
        bool readOnlyFile, readOnlyFolder;
        // A name means the case goes through the save-as dialog; null means SAVE on MINE,
        // confirmed.
        const char* saveAsName; // null: overwrite the current preset
        const char* message;
    } cases[] = {
        { "overwriting a read-only file", true, false, nullptr, "Not saved: the file is read-only" },
        { "overwriting in a read-only folder", false, true, nullptr, "Not saved: permission denied" },
        { "a new preset in a read-only folder", false, true, "Fresh", "Not saved: permission denied" },
        { "a folder in the way", false, false, "Blocked", "Not saved: a folder of that name is in the way" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case edits the sound again, so the header shows "*MINE" before the attempt.
        setPlainValue (FP::dryWet, 77.0f);
        editor->timerCallback();
        ASSERT_EQ (shownName(), "*MINE");

        // The count shows afterwards that no rescan added or removed presets.
        const auto presetCount = processor.presets.size();

        {
            // The optional lives only inside this block, so any read-only scope ends before the
            // checks below and before the next case.
            std::optional<ScopedReadOnly> readOnly;
            if (c.readOnlyFile)
                readOnly.emplace (mine);
            // With neither flag set, the optional stays empty and only the Blocked folder stands
            // in the way of the write.
            if (c.readOnlyFolder)
                readOnly.emplace (userFolder());

            if (c.saveAsName != nullptr)
                saveAs (c.saveAsName);
            else
                confirmWith (shown.saveButton);
        }

        // Nothing reloaded: the same presets, MINE still current, the edit and its marker.
        ASSERT_NE (processor.currentPreset, nullptr);
        EXPECT_EQ (processor.currentPreset, userPresetOf (mine));
        EXPECT_EQ (processor.presets.size(), presetCount);
        EXPECT_NEAR (plainValue (FP::dryWet), 77.0f, 1.0e-3f);
        editor->timerCallback();
        EXPECT_EQ (shownName(), "*MINE");

        EXPECT_TRUE (shown.message.isVisible());
        EXPECT_EQ (shown.message.getText(), c.message);
        EXPECT_EQ (mine.loadFileAsString(), original);

        // The next action takes the message away.
        clickButton (shown.saveAsButton);
        EXPECT_FALSE (shown.message.isVisible());
        clickButton (shown.saveAsDialog.cancelButton);
    }

    // The list holds files only, so the Blocked.fgprs folder does not appear in it, and no
    // Fresh.fgprs was left behind.
    EXPECT_EQ (filesAtHome(), (std::vector<juce::String> { "Documents/KOVRIN/KOVRIN Flanger/Mine.fgprs" }));
}

TEST_F (BrowserFixture, AFailedDeleteKeepsThePresetAndTellsTheUser)
{
    const auto mine = userFolder().getChildFile ("Mine.fgprs");
    writeFile (mine, presetDocument ({ { "DryWet", "11" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();
    choosePreset (userPresetOf (mine));

    FilePermissionsEnforced enforced;

    // The file is made read-only first and the folder second; each scope ends with its iteration.
    for (const bool folder : { false, true })
    {
        ScopedReadOnly readOnly (folder ? userFolder() : mine);
        confirmWith (shown.deleteButton);

        EXPECT_TRUE (mine.existsAsFile());
        ASSERT_NE (processor.currentPreset, nullptr);
        EXPECT_EQ (processor.currentPreset, userPresetOf (mine));
        // A read-only file and a read-only folder give different messages.
        EXPECT_EQ (shown.message.getText(), folder ? "Not deleted: the file could not be deleted" : "Not deleted: the file is read-only");
        EXPECT_TRUE (shown.message.isVisible());
    }

    // Closing the browser takes the message away.
    shown.setVisible (false);
    EXPECT_FALSE (shown.message.isVisible());
}

TEST_F (BrowserFixture, TypedNamesThatAreNoFileNameWriteNothingAndStayInTheDialogToBeCorrected)
{
    // The user folder lies two levels below Documents, so "../../x" taken as a path would land on
    // this decoy file.
    writeFile (scopedHome.folder.getChildFile ("Documents/x.fgprs"), "not a preset of ours");
    auto& shown = openBrowser();
    auto& dialog = shown.saveAsDialog;
    setPlainValue (FP::dryWet, 64.0f);

    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        { "../../x", "Not saved: a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "..\\..\\x", "Not saved: a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "C:x", "Not saved: a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "..", "Not saved: \"..\" cannot be a preset name" },
        { "CON", "Not saved: \"CON\" is reserved for devices on Windows" },
        { "tab\there", "Not saved: a preset name cannot hold control characters" },
    };

    clickButton (shown.saveAsButton);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The text is set without notification and SAVE is enabled by hand, so each name reaches
        // the save whatever the box would have allowed.
        dialog.nameBox.setText (c.name, juce::dontSendNotification);
        dialog.saveButton.setEnabled (true);
        clickButton (dialog.saveButton);

        // The dialog stays with the name as typed and the reason under its box.
        ASSERT_TRUE (dialog.isVisible());
        // The name stays exactly as typed, so it can be corrected in place.
        EXPECT_EQ (dialog.nameBox.getText(), c.name);
        EXPECT_TRUE (dialog.message.isVisible());
        EXPECT_EQ (dialog.message.getText(), c.message);
        EXPECT_FALSE (shown.confirmDialog.isVisible());
        EXPECT_FALSE (shown.message.isVisible());
        // A refused name changes neither the current preset nor the sound.
        EXPECT_EQ (processor.currentPreset->name, "4BARS");
        EXPECT_NEAR (plainValue (FP::dryWet), 64.0f, 1.0e-3f);
    }

    // Only the decoy exists under the test home, with its text unchanged.
    EXPECT_EQ (filesAtHome(), (std::vector<juce::String> { "Documents/x.fgprs" }));
    EXPECT_EQ (scopedHome.folder.getChildFile ("Documents/x.fgprs").loadFileAsString(), "not a preset of ours");

    // The name corrected where it stands: the first key takes the reason away, and it saves.
    dialog.nameBox.setText ("tab", juce::dontSendNotification);
    dialog.nameBox.moveCaretToEnd();
    type (dialog.nameBox, "s");
    EXPECT_FALSE (dialog.message.isVisible());
    pressKey (dialog.nameBox, juce::KeyPress::returnKey);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (userFolder().getChildFile ("tabs.fgprs").existsAsFile());
}

TEST_F (BrowserFixture, ARestoredPresetNameThatIsAPathWritesAndDeletesNothingOutsideTheFolder)
{
    const auto decoy = scopedHome.folder.getChildFile ("Documents/x.fgprs");

    // The path-like name is restored once with the editor closed and once while the browser is
    // open, where the timer callback picks it up.
    for (const bool restoreWhileOpen : { false, true })
    {
        SCOPED_TRACE (restoreWhileOpen ? "restored while the editor is open" : "restored before the editor opens");
        // Each round starts with the editor closed, and the decoy is written again so its text can
        // be checked afterwards.
        closeEditor();
        writeFile (decoy, "not a preset of ours");

        // No current preset: the user's own preset was just deleted.
        openBrowser();
        // Saving and then deleting a preset leaves none current, so the restored name below is the
        // only name the header has.
        saveAs ("Gone");
        confirmWith (browser().deleteButton);
        ASSERT_EQ (processor.currentPreset, nullptr);

        const auto state = stateNamed ("../../x");
        if (! restoreWhileOpen)
            closeEditor();

        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        runAudio (2);

        if (restoreWhileOpen)
            editor->timerCallback();
        else
            openBrowser();

        // The header shows the restored name as it is, path separators included.
        ASSERT_EQ (shownName(), "../../x");

        // SAVE without a current preset saves under the name shown; DELETE asks by name.
        header().saveCurrentPreset();
        EXPECT_EQ (browser().message.getText(), "Not saved: a preset name cannot hold any of / \\ : * ? \" < > |");
        // Deleting by the path-like name, both directly on the editor and through the header, must
        // touch neither the decoy nor anything else.
        editor->deletePreset ("../../x");
        header().deleteCurrentPreset();

        EXPECT_EQ (decoy.loadFileAsString(), "not a preset of ours");
        EXPECT_EQ (filesAtHome(), (std::vector<juce::String> { "Documents/x.fgprs" }));
    }
}

TEST_F (BrowserFixture, ARestoredSoundThatMatchesNoPresetNeverOverwritesOrDeletesThePreviousPreset)
{
    const auto mine = userFolder().getChildFile ("Mine.fgprs");
    writeFile (mine, presetDocument ({ { "DryWet", "11" } }));
    processor.loadUserPresets();
    openBrowser();
    choosePreset (userPresetOf (mine));
    const auto saved = mine.loadFileAsString();

    // The host restores a sound named after no preset; the processor still points at MINE.
    const auto state = stateNamed ("Lost In Time");
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    runAudio (2);
    editor->timerCallback();
    ASSERT_EQ (shownName(), "Lost In Time");

    // DELETE goes by the shown name, which names no preset, so MINE's file stays.
    header().deleteCurrentPreset();
    EXPECT_TRUE (mine.existsAsFile());

    // SAVE writes a new file under the shown name and leaves MINE's text unchanged.
    header().saveCurrentPreset();
    EXPECT_EQ (mine.loadFileAsString(), saved);
    EXPECT_TRUE (userFolder().getChildFile ("Lost In Time.fgprs").existsAsFile()) << "saved under the name shown";
}
