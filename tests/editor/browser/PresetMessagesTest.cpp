// What the user is told when a preset action does not do what was asked: where the message shows
// (the header while the browser is closed, the browser's line under its list), how long it stays,
// and the favourite marks that cannot be saved.

#include "BrowserFixture.h"

#include "tests/engine/presets/FileSizeLimit.h"

#include "engine/presets/PresetSettings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    // The user preset ALPHA between the factory presets 4BARS and ASTRAL of the ALL group.
    class PresetMessagesTest : public BrowserFixture
    {
    protected:
        PresetBrowser& openWithAlphaBetween (const juce::String& current)
        {
            writeFile (alpha, presetDocument ({ { "DryWet", "11" } }));
            processor.loadUserPresets();
            auto& shown = openBrowser();
            clickRow (shown.groupsList, 0);
            EXPECT_EQ (rowOf (presetNamed (processor, "ALPHA", true)), rowOf (presetNamed (processor, "4BARS", false)) + 1);
            EXPECT_EQ (rowOf (presetNamed (processor, "ASTRAL", false)), rowOf (presetNamed (processor, "ALPHA", true)) + 1);
            choosePreset (presetNamed (processor, current, false));
            return shown;
        }

        void spoilAlpha (bool deleted)
        {
            if (deleted)
                ASSERT_TRUE (alpha.deleteFile());
            else
                writeFile (alpha, "random bytes from another program");
        }

        // The message in the browser's line, in full view: no row of the list lies under it.
        void expectBrowserSays (const juce::String& text)
        {
            auto& shown = browser();
            EXPECT_EQ (shown.message.getText(), text);
            EXPECT_TRUE (shown.message.isShowing());
            EXPECT_FALSE (shown.message.getBounds().intersects (shown.presetsList.getBounds()))
                << "the message " << shown.message.getBounds().toString().toStdString() << " covers rows of the list "
                << shown.presetsList.getBounds().toString().toStdString();
        }

        void expectNoMessage()
        {
            EXPECT_FALSE (browser().message.isVisible()) << browser().message.getText();
            EXPECT_FALSE (header().notice.isVisible()) << header().notice.getText();
        }

        const juce::File alpha = userFolder().getChildFile ("Alpha.fgprs");
    };
}

TEST_F (PresetMessagesTest, AnArrowThatLoadsNothingSaysWhyInTheHeaderAndInTheBrowserWhenItOpens)
{
    const struct
    {
        const char* from;
        bool next;
        bool deleted; // else the file holds something that is no preset
        const char* message;
    } cases[] = {
        { "4BARS", true, true, "Not loaded: the preset was deleted meanwhile" },
        { "ASTRAL", false, true, "Not loaded: the preset was deleted meanwhile" },
        { "4BARS", true, false, "Not loaded: the preset's file cannot be read" },
        { "ASTRAL", false, false, "Not loaded: the preset's file cannot be read" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " >" : " <") + (c.deleted ? ", deleted" : ", spoiled"));
        auto& shown = openWithAlphaBetween (c.from);
        clickButton (shown.doneButton);
        spoilAlpha (c.deleted);

        clickButton (c.next ? header().nextArrow : header().previousArrow);
        ASSERT_NE (processor.currentPreset, nullptr);
        EXPECT_EQ (processor.currentPreset->name, c.from) << "nothing loaded";
        EXPECT_TRUE (header().notice.isShowing());
        EXPECT_EQ (header().notice.getText(), c.message);
        EXPECT_FALSE (header().notice.getBounds().intersects (header().presetBar.getBounds())) << "the arrows stay free";

        // Opening the browser moves the message to its line.
        clickButton (header().presetNameButton);
        ASSERT_TRUE (shown.isVisible());
        expectBrowserSays (c.message);
        EXPECT_FALSE (header().notice.isVisible());
    }
}

TEST_F (PresetMessagesTest, TheNextArrowTakesTheHeaderMessageAwayOrReplacesIt)
{
    auto& shown = openWithAlphaBetween ("4BARS");
    clickButton (shown.doneButton);
    spoilAlpha (true);

    clickButton (header().nextArrow);
    ASSERT_TRUE (header().notice.isVisible());

    // ALPHA is out of the list now: the same arrow loads ASTRAL.
    clickButton (header().nextArrow);
    EXPECT_EQ (processor.currentPreset->name, "ASTRAL");
    expectNoMessage();

    clickButton (header().presetNameButton);
    ASSERT_TRUE (shown.isVisible());
    expectNoMessage();
}

TEST_F (PresetMessagesTest, AMessageTakesARowOfTheListWhileItShowsAndTheNextLoadTakesItAway)
{
    const struct
    {
        const char* what;
        bool byArrow;
    } cases[] = {
        { "a row clicked", false },
        { "the header's arrow", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& shown = openWithAlphaBetween ("4BARS");
        const auto fullList = shown.presetsList.getBounds();
        spoilAlpha (false);

        clickRow (shown.presetsList, rowOf (presetNamed (processor, "ALPHA", true)));
        expectBrowserSays ("Not loaded: the preset's file cannot be read");
        EXPECT_FALSE (header().notice.isVisible()) << "the browser is open: its line says it";
        EXPECT_EQ (shown.message.getBottom(), fullList.getBottom());
        EXPECT_EQ (shown.presetsList.getHeight(), fullList.getHeight() - shown.presetsList.getRowHeight());

        // Every row in view can be clicked: the bottom one loads its preset.
        const int bottomRow = shown.presetsList.getRowContainingPosition (10, shown.presetsList.getHeight() - 2);
        ASSERT_GE (bottomRow, 0);
        auto* bottomPreset = shown.presetsModel.entries[static_cast<size_t> (bottomRow)];
        click (shown.presetsList, { shown.presetsList.getWidth() * 2 / 3, shown.presetsList.getHeight() - 2 });
        EXPECT_EQ (static_cast<PresetListEntry*> (processor.currentPreset), bottomPreset);
        expectNoMessage();
        EXPECT_EQ (shown.presetsList.getBounds(), fullList) << "the row is the list's again";

        // The next load by the user's other road clears a message just the same.
        clickRow (shown.presetsList, rowOf (presetNamed (processor, "4BARS", false)));
        writeFile (userFolder().getChildFile ("Zeta.fgprs"), presetDocument ({}));
        editor->rescanUserPresets();
        writeFile (userFolder().getChildFile ("Zeta.fgprs"), "no preset");
        clickRow (shown.presetsList, rowOf (presetNamed (processor, "ZETA", true)));
        ASSERT_TRUE (shown.message.isVisible());

        if (c.byArrow)
            clickButton (header().nextArrow);
        else
            clickRow (shown.presetsList, rowOf (presetNamed (processor, "ASTRAL", false)));

        EXPECT_NE (processor.currentPreset->name, "4BARS") << "another preset loaded";
        expectNoMessage();
    }
}

TEST_F (PresetMessagesTest, AStarThatCannotBeWrittenSaysOnceWhyAndAgainWhenThatChanges)
{
    constexpr const char* unreadable = "Favourites cannot be saved now: the settings file cannot be read";
    constexpr const char* refused = "Favourites cannot be saved now: the disk refused the write";
    auto& shown = openWithAlphaBetween ("4BARS");
    const auto settings = scopedHome.settingsFile();
    const auto star = [&] (const char* name) { clickStar (rowOf (presetNamed (processor, name, false))); };

    // Each star marks another preset, so that each click has a mark to write.
    star ("ASTRAL");
    expectNoMessage();

    // Unreadable: a folder where the file should be, as any user (root too) meets it.
    ASSERT_TRUE (settings.deleteFile() && settings.createDirectory().wasOk());
    star ("BOUNCY");
    expectBrowserSays (unreadable);
    EXPECT_TRUE (presetNamed (processor, "BOUNCY", false)->favourite) << "the mark waits to be written";

    // Said once: further stars keep the line while it shows, and say nothing after another
    // action took it away.
    star ("CLICKY");
    expectBrowserSays (unreadable);
    clickRow (shown.presetsList, rowOf (presetNamed (processor, "ASTRAL", false)));
    expectNoMessage();
    star ("DELAYED");
    expectNoMessage();

    // The disk refuses the write: another reason, said.
    ASSERT_TRUE (settings.deleteRecursively());
    {
        ScopedFileSizeLimit limited (1);
        if (! limited.isApplied())
            GTEST_SKIP() << "no file-size limit here";

        star ("HEAVY");
        expectBrowserSays (refused);
    }

    // A busy lock is retried, not reported; the next write that goes through says the marks are
    // saved again, and the one after says nothing.
    {
        const int held = ::open (PresetSettings::lockLocation (settings).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE (held, 0);
        ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);
        star ("HIGH");
        EXPECT_EQ (processor.lastFavouritesWrite(), PresetSettings::Outcome::busy);
        expectBrowserSays (refused);
        ::close (held);
    }

    star ("LIGHT ENSEMBLE");
    expectBrowserSays ("Favourites are saved again");
    for (const auto* waited : { "BOUNCY", "CLICKY", "DELAYED", "HEAVY", "HIGH", "LIGHT ENSEMBLE" })
        EXPECT_TRUE (favouritesOnDisk (settings).contains ("FACTORY/" + juce::String (waited) + "\n")) << waited;

    star ("QUICK MOVEMENTS");
    expectNoMessage();
    EXPECT_TRUE (favouritesOnDisk (settings).contains ("FACTORY/QUICK MOVEMENTS\n"));
}
