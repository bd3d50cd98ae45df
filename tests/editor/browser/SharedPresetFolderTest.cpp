// Two instances sharing one user preset folder and one settings file, as a DAW with the flanger on
// two tracks: the fixture's instance with its browser, and another one that saves, deletes and
// marks through its processor as its own browser does.

#include "BrowserFixture.h"

#include <algorithm>

using FP = FlangerParameter::Index;

namespace
{
    class SharedPresetFolderTest : public BrowserFixture
    {
    protected:
        // The other instance's sound, saved as name (a new file, or the file of its preset of that
        // name), as its SAVE AS does.
        void saveInOther (const juce::String& name, float dryWet)
        {
            // setValueNotifyingHost takes a normalised value, so the plain amount, such as 33, is
            // first mapped into 0..1 through the parameter's own range.
            auto* parameter = other.valueTreeState.getParameter ("DryWet");
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (dryWet));
            // The folder is read first so that userPresetFile can find a file the fixture's
            // instance already saved under this name, which is then written over instead of
            // getting a second file.
            other.loadUserPresets();
            // An ASSERT in this void helper leaves only the helper, so the test goes on after a
            // failed write and fails later on what it checks.
            ASSERT_TRUE (other.writeUserPreset (other.userPresetFile (name), {}).wasOk());
            // Reading again puts the new preset in the other instance's own list, which
            // presetNamed (other, "THEIRS", true) needs later.
            other.loadUserPresets();
        }

        void deleteInOther (const juce::String& name)
        {
            // A preset the fixture's instance wrote, such as GOING, is known to the other instance
            // only after this read.
            other.loadUserPresets();
            auto* preset = presetNamed (other, name, true);
            ASSERT_NE (preset, nullptr) << name;
            ASSERT_TRUE (other.deleteUserPreset (*preset).wasOk());
            other.loadUserPresets();
        }

        // The fixture's instance is never told of the other's changes directly: these tests expect
        // hiding and showing the browser to be what brings the folder and the settings file in
        // again.
        void closeAndShowBrowser()
        {
            browser().setVisible (false);
            browser().setVisible (true);
        }

        // A count rather than a yes or no, so that a name listed twice, once from each instance,
        // fails the check.
        long rowsNamed (const juce::String& name)
        {
            const auto rows = presetRows();
            return std::count (rows.begin(), rows.end(), name);
        }

        // The second instance has nothing in its lists until its loadUserPresets runs, which every
        // helper above calls before it looks a preset up.
        FlangerProcessor other;
    };
}

TEST_F (SharedPresetFolderTest, APresetSavedElsewhereIsListedWhenTheBrowserIsShown)
{
    auto& shown = openBrowser();
    saveInOther ("Shared One", 33.0f);

    closeAndShowBrowser();
    EXPECT_EQ (rowsNamed ("SHARED ONE"), 1);
    // Group row 1 lists the user presets alone; only the one the other instance saved is there.
    clickRow (shown.groupsList, 1);
    EXPECT_EQ (presetRows(), std::vector<juce::String> { "SHARED ONE" });
}

TEST_F (SharedPresetFolderTest, APresetSavedOverElsewhereLoadsWithTheValuesItHasNow)
{
    openBrowser();
    setPlainValue (FP::dryWet, 22.0f);
    saveAs ("Shared One");
    const auto file = userFolder().getChildFile ("Shared One.fgprs");
    // A factory preset is made current, so that the later choice of the user preset is a real load
    // from the file.
    choosePreset (presetNamed (processor, "4BARS", false));

    saveInOther ("Shared One", 66.0f);
    EXPECT_EQ (other.userPresetFile ("SHARED ONE"), file) << "the other instance wrote over the same file";

    closeAndShowBrowser();
    choosePreset (userPresetOf (file));
    // The other instance saved 66 after this instance saved 22, so 66 proves the file was read at
    // the moment of the load.
    EXPECT_NEAR (plainValue (FP::dryWet), 66.0f, 1.0e-3f);
}

TEST_F (SharedPresetFolderTest, APresetDeletedElsewhereIsNoLongerCurrentAndIsNeverWrittenAgainBySave)
{
    const auto going = userFolder().getChildFile ("Going.fgprs");

    // Where the user meets the deletion: the browser shown again, or a click in the browser that
    // was open all along, before or after the question.
    const struct
    {
        const char* what;
        // With -1 no button is clicked; button below still binds to DELETE but goes unused.
        int button;          // -1 none, 1 SAVE, 0 DELETE
        bool deletedAfterQuestion;
        const char* message; // null: none
    } cases[] = {
        { "browser shown again", -1, false, nullptr },
        { "SAVE clicked", 1, false, "Not saved: the preset was deleted meanwhile; SAVE AS saves the sound again" },
        { "SAVE confirmed", 1, true, "Not saved: the preset was deleted meanwhile; SAVE AS saves the sound again" },
        { "DELETE clicked", 0, false, "Not deleted: the preset was deleted meanwhile" },
        { "DELETE confirmed", 0, true, "Not deleted: the preset was deleted meanwhile" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeFile (going, presetDocument ({ { "DryWet", "11" } }));
        processor.loadUserPresets();
        auto& shown = openBrowser();
        choosePreset (userPresetOf (going));
        setPlainValue (FP::dryWet, 55.0f);
        auto& button = c.button == 1 ? shown.saveButton : shown.deleteButton;

        if (c.button < 0)
        {
            // The browser is hidden while the file goes, so being shown again is where the
            // deletion is met.
            shown.setVisible (false);
            deleteInOther ("GOING");
            shown.setVisible (true);
        }
        else if (c.deletedAfterQuestion)
        {
            // The question is open while the other instance deletes the file; the confirm must
            // check the file again.
            clickButton (button);
            ASSERT_TRUE (shown.confirmDialog.isVisible());
            deleteInOther ("GOING");
            clickButton (shown.confirmDialog.confirmButton);
        }
        else
        {
            deleteInOther ("GOING");
            clickButton (button);
        }

        EXPECT_FALSE (going.exists()) << "not written again";
        EXPECT_EQ (rowsNamed ("GOING"), 0);
        // Once its file has gone, the preset is no longer current, and this is also why SAVE and
        // DELETE are expected to be disabled.
        EXPECT_EQ (processor.currentPreset, nullptr);
        EXPECT_FALSE (shown.confirmDialog.isVisible());
        EXPECT_FALSE (shown.saveButton.isEnabled());
        EXPECT_FALSE (shown.deleteButton.isEnabled());
        EXPECT_EQ (shown.message.isVisible(), c.message != nullptr);
        if (c.message != nullptr)
            EXPECT_EQ (shown.message.getText(), c.message);
        EXPECT_NEAR (plainValue (FP::dryWet), 55.0f, 1.0e-3f) << "the sound stays, to be saved as";
    }
}

TEST_F (SharedPresetFolderTest, SavingAsANameSavedElsewhereAsksFirstAndKeepsOneFile)
{
    auto& shown = openBrowser();
    saveInOther ("Dup Name", 44.0f);

    setPlainValue (FP::dryWet, 12.0f);
    // The name differs from the other instance's only in case, yet it still counts as the same
    // preset and asks first.
    saveAs ("dup name");
    ASSERT_TRUE (shown.confirmDialog.isVisible());
    clickButton (shown.confirmDialog.confirmButton);

    // The one file keeps the spelling the other instance gave it, not the lower case typed here.
    EXPECT_EQ (filesAtHome(), std::vector<juce::String> { "Documents/KOVRIN/KOVRIN Flanger/Dup Name.fgprs" });
    EXPECT_EQ (rowsNamed ("DUP NAME"), 1);
    ASSERT_NE (processor.currentPreset, nullptr);
    EXPECT_EQ (processor.currentPreset->sourceFile, userFolder().getChildFile ("Dup Name.fgprs"));
}

TEST_F (SharedPresetFolderTest, StarsReachTheSettingsFileAtOnceAndMarksMadeElsewhereShowWhenTheBrowserIsShown)
{
    writeFile (userFolder().getChildFile ("Mine.fgprs"), presetDocument ({}));
    processor.loadUserPresets();
    auto& shown = openBrowser();

    clickStar (rowOf (presetNamed (processor, "ASTRAL", false)));
    // A star is written to the settings file at once, with no close or release needed.
    EXPECT_EQ (favouritesOnDisk (scopedHome.settingsFile()), "FACTORY/ASTRAL\n");

    // The other instance marks a factory preset and a user preset it saved.
    saveInOther ("Theirs", 10.0f);
    presetNamed (other, "BOUNCY", false)->setFavourite (true);
    presetNamed (other, "THEIRS", true)->setFavourite (true);
    other.saveFavourites();

    closeAndShowBrowser();
    // Group row 2 lists the marked presets of both kinds, in name order.
    clickRow (shown.groupsList, 2);
    EXPECT_EQ (presetRows(), (std::vector<juce::String> { "ASTRAL", "BOUNCY", "THEIRS" }));

    // A mark taken away here stays away when the other instance, which saw it, is released.
    clickStar (0);
    clickRow (shown.groupsList, 0);
    clickStar (rowOf (userPresetOf (userFolder().getChildFile ("Mine.fgprs"))));
    // The expected file shows that this save neither brings ASTRAL back nor drops MINE, which the
    // other instance never marked, so its save goes by what is on disk and not by its own marks
    // alone.
    other.saveFavourites();
    EXPECT_EQ (favouritesOnDisk (scopedHome.settingsFile()), "FACTORY/BOUNCY\nUSER/MINE\nUSER/THEIRS\n");
}

namespace
{
    // ALPHA and BETA in the user group, BETA current: the header's next arrow wraps round to ALPHA.
    class SharedPresetLoadTest : public SharedPresetFolderTest
    {
    protected:
        // BETA is current and last in the user group, so the next arrow is expected to wrap round
        // to ALPHA.
        PresetBrowser& openUserGroupWithBetaCurrent()
        {
            writeFile (alpha, presetDocument ({ { "DryWet", "11" } }));
            writeFile (userFolder().getChildFile ("Beta.fgprs"), presetDocument ({ { "DryWet", "22" } }));
            processor.loadUserPresets();
            auto& shown = openBrowser();
            clickRow (shown.groupsList, 1);
            choosePreset (presetNamed (processor, "BETA", true));
            return shown;
        }

        // ALPHA loaded the way the user takes: the header's arrow with the browser closed, or a
        // click on its row in the browser left open.
        void loadAlpha (bool byArrow)
        {
            if (byArrow)
            {
                // Hiding the browser first makes the arrow act as it does with the browser closed.
                browser().setVisible (false);
                clickButton (header().nextArrow);
            }
            else
            {
                const int row = rowOf (presetNamed (processor, "ALPHA", true));
                // Fails only this helper when ALPHA has already left the list.
                ASSERT_GE (row, 0);
                clickRow (browser().presetsList, row);
            }
        }

        // The names of the group now chosen, after any rescan a failed load made.
        std::vector<juce::String> listedNames() { return namesOf (processor.filteredPresets()); }

        const juce::File alpha = userFolder().getChildFile ("Alpha.fgprs");
    };
}

TEST_F (SharedPresetLoadTest, AUserPresetLoadsTheValuesItsFileHoldsAtThatMoment)
{
    for (const bool byArrow : { true, false })
    {
        SCOPED_TRACE (byArrow ? "header arrow" : "row of the open browser");
        openUserGroupWithBetaCurrent();
        // This instance read ALPHA as 11; the other instance writes 66 over the same file before
        // the load.
        saveInOther ("Alpha", 66.0f);

        loadAlpha (byArrow);
        ASSERT_NE (processor.currentPreset, nullptr);
        EXPECT_EQ (processor.currentPreset->name, "ALPHA");
        EXPECT_NEAR (plainValue (FP::dryWet), 66.0f, 1.0e-3f);
    }
}

TEST_F (SharedPresetLoadTest, APresetWhoseFileWentOrHoldsNoPresetLoadsNothingAndSaysWhy)
{
    const struct
    {
        const char* what;
        bool byArrow;
        bool deleted; // else the file holds something that is no preset document
        const char* message;
    } cases[] = {
        { "arrow, deleted", true, true, "Not loaded: the preset was deleted meanwhile" },
        { "row, deleted", false, true, "Not loaded: the preset was deleted meanwhile" },
        { "arrow, no preset", true, false, "Not loaded: the preset's file cannot be read" },
        { "row, no preset", false, false, "Not loaded: the preset's file cannot be read" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& shown = openUserGroupWithBetaCurrent();
        // Kept so that the check below can show BETA is still current after the failed load.
        auto* beta = processor.currentPreset;
        // A value that no preset holds, so any load, even a partial one, would change it.
        setPlainValue (FP::dryWet, 55.0f);

        if (c.deleted)
            deleteInOther ("ALPHA");
        else
            writeFile (alpha, "written by another program");

        loadAlpha (c.byArrow);
        EXPECT_NEAR (plainValue (FP::dryWet), 55.0f, 1.0e-3f) << "nothing loaded";
        EXPECT_EQ (processor.currentPreset, beta);
        // Both a deleted file and a spoiled one drop ALPHA from the list after the rescan.
        EXPECT_EQ (listedNames(), std::vector<juce::String> { "BETA" }) << "the list was read again";
        EXPECT_EQ (shown.message.getText(), c.message);
        // With the arrow the browser is hidden, so only its text is checked, not that it shows.
        if (! c.byArrow)
            EXPECT_TRUE (shown.message.isVisible());
        EXPECT_EQ (alpha.existsAsFile(), ! c.deleted) << "the file is left as it is";
    }
}

TEST_F (SharedPresetLoadTest, SaveAndDeleteOfAPresetWhoseFileHoldsNoPresetSayItCannotBeRead)
{
    const struct
    {
        const char* what;
        bool save;
        bool spoiledAfterQuestion;
        const char* message;
    } cases[] = {
        { "SAVE clicked", true, false, "Not saved: the preset's file cannot be read; SAVE AS saves the sound again" },
        { "SAVE confirmed", true, true, "Not saved: the preset's file cannot be read; SAVE AS saves the sound again" },
        { "DELETE clicked", false, false, "Not deleted: the preset's file cannot be read" },
        { "DELETE confirmed", false, true, "Not deleted: the preset's file cannot be read" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& shown = openUserGroupWithBetaCurrent();
        choosePreset (presetNamed (processor, "ALPHA", true));
        setPlainValue (FP::dryWet, 55.0f);
        auto& button = c.save ? shown.saveButton : shown.deleteButton;

        if (c.spoiledAfterQuestion)
        {
            clickButton (button);
            ASSERT_TRUE (shown.confirmDialog.isVisible());
            // The file is spoiled while the question is open, so the confirm must read it again.
            writeFile (alpha, "written by another program");
            clickButton (shown.confirmDialog.confirmButton);
        }
        else
        {
            writeFile (alpha, "written by another program");
            clickButton (button);
        }

        // Neither SAVE nor DELETE may touch a file that is no longer a preset.
        EXPECT_EQ (alpha.loadFileAsString(), "written by another program") << "neither written over nor deleted";
        // Unlike a failed load, which keeps BETA current, a failed SAVE or DELETE leaves no preset
        // current.
        EXPECT_EQ (processor.currentPreset, nullptr);
        EXPECT_FALSE (shown.confirmDialog.isVisible());
        EXPECT_TRUE (shown.message.isVisible());
        EXPECT_EQ (shown.message.getText(), c.message);
        EXPECT_NEAR (plainValue (FP::dryWet), 55.0f, 1.0e-3f) << "the sound stays, to be saved as";
    }
}
