// What the user is told when a preset action does not do what was asked: where the message shows
// (the header while the browser is closed, the browser's line under its list), how long it stays,
// and the favourite marks that cannot be saved.

#include "BrowserFixture.h"

#include "tests/engine/presets/FileSizeLimit.h"

#include "engine/presets/PresetSettings.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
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
        editor->saveMarksAndRescanUserPresets();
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

TEST_F (PresetMessagesTest, AFileTheRescanSkippedIsToldAfterTheMessageOfTheActionThatRescanned)
{
    constexpr const char* skipped = "A preset file with an unreadable name was skipped";
    // A stray continuation byte, as a Latin-1 archive unpacked here leaves.
    const std::string unreadable = userFolder().getFullPathName().toStdString() + "/N\x80n.fgprs";

    const auto chooseAlpha = [&] { choosePreset (presetNamed (processor, "ALPHA", true)); };
    const struct
    {
        const char* what;
        std::function<void()> before; // before ALPHA's file goes and the unreadable one comes
        std::function<void()> action;
        const char* message;          // what the action says; null when it says nothing
        const char* headerMessage;    // what the header says meanwhile, the browser closed
    } cases[] = {
        { "ALPHA's row clicked", [] {}, [&] { clickRow (browser().presetsList, rowOf (presetNamed (processor, "ALPHA", true))); },
          "Not loaded: the preset was deleted meanwhile", nullptr },
        { "the header's arrow to ALPHA, the browser closed", [&] { clickButton (browser().doneButton); },
          [&] { clickButton (header().nextArrow); },
          "Not loaded: the preset was deleted meanwhile", "Not loaded: the preset was deleted meanwhile" },
        { "SAVE", chooseAlpha, [&] { clickButton (browser().saveButton); },
          "Not saved: the preset was deleted meanwhile; SAVE AS saves the sound again", nullptr },
        { "DELETE", chooseAlpha, [&] { clickButton (browser().deleteButton); }, "Not deleted: the preset was deleted meanwhile", nullptr },
        { "the browser opened", [&] { clickButton (browser().doneButton); }, [&] { clickButton (header().presetNameButton); }, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& shown = openWithAlphaBetween ("4BARS");
        c.before();
        spoilAlpha (true);
        std::ofstream (unreadable) << "<plist/>";

        c.action();

        if (c.headerMessage != nullptr)
        {
            EXPECT_EQ (header().notice.getText(), c.headerMessage) << "the title's width holds the reason alone";
            EXPECT_TRUE (header().notice.isShowing());
            clickButton (header().presetNameButton);
        }

        ASSERT_TRUE (shown.isVisible());
        expectBrowserSays (c.message != nullptr ? c.message + juce::String (". ") + skipped : juce::String (skipped));
        EXPECT_FALSE (header().notice.isVisible());

        // Told once: the next action that rescans has only its own to say.
        clickButton (shown.doneButton);
        clickButton (header().presetNameButton);
        expectNoMessage();

        // Gone before the next case's look, and before the temporary home is deleted through JUCE,
        // which would list it.
        std::remove (unreadable.c_str());
    }
}

TEST_F (PresetMessagesTest, AStarThatCannotBeWrittenSaysWhyWheneverThatLineIsNotInView)
{
    const auto settings = scopedHome.settingsFile();
    const struct
    {
        const char* what;
        const char* message;
        const char* stars[4]; // each a preset not marked yet, so that each click has a mark to write
    } cases[] = {
        // A folder where the file should be, as any user (root too) meets it.
        { "unreadable", "Favourites cannot be saved now: the settings file cannot be read", { "BOUNCY", "CLICKY", "DELAYED", "GLITCHY" } },
        { "disk refuses", "Favourites cannot be saved now: the disk refused the write", { "HEAVY", "HIGH", "CRYSTALLINE", "LIGHT ENSEMBLE" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& shown = openWithAlphaBetween ("4BARS");
        const auto star = [&] (const char* name) { clickStar (rowOf (presetNamed (processor, name, false))); };

        std::optional<ScopedFileSizeLimit> limited;
        if (juce::String (c.what) == "unreadable")
        {
            ASSERT_TRUE ((! settings.exists() || settings.deleteFile()) && settings.createDirectory().wasOk());
        }
        else
        {
            limited.emplace (1);
            if (! limited->isApplied())
                GTEST_SKIP() << "no file-size limit here";
        }

        star (c.stars[0]);
        expectBrowserSays (c.message);
        EXPECT_TRUE (presetNamed (processor, c.stars[0], false)->favourite) << "the mark waits to be written";

        // A further star keeps the line while it shows.
        star (c.stars[1]);
        expectBrowserSays (c.message);

        // Once a load took the line away, the next star that fails says it again...
        clickRow (shown.presetsList, rowOf (presetNamed (processor, "ASTRAL", false)));
        expectNoMessage();
        star (c.stars[2]);
        expectBrowserSays (c.message);

        // ...and so once DONE closed the browser and it opened again.
        clickButton (shown.doneButton);
        clickButton (header().presetNameButton);
        ASSERT_TRUE (shown.isVisible());
        expectNoMessage();
        star (c.stars[3]);
        expectBrowserSays (c.message);

        limited.reset();
        ASSERT_TRUE (settings.deleteRecursively());
        star ("QUICK MOVEMENTS"); // marked or unmarked, the pending marks go with it
        expectBrowserSays ("Favourites are saved again");
        for (const auto* waited : c.stars)
            EXPECT_TRUE (favouritesOnDisk (settings).contains ("FACTORY/" + juce::String (waited) + "\n")) << waited;
    }
}

TEST_F (PresetMessagesTest, AStarSaysOnceThatMarksAreSavedAgainAndNothingWhileTheLockIsBusy)
{
    constexpr const char* refused = "Favourites cannot be saved now: the disk refused the write";
    openWithAlphaBetween ("4BARS");
    const auto settings = scopedHome.settingsFile();
    const auto star = [&] (const char* name) { clickStar (rowOf (presetNamed (processor, name, false))); };

    star ("ASTRAL");
    expectNoMessage();

    {
        ScopedFileSizeLimit limited (1);
        if (! limited.isApplied())
            GTEST_SKIP() << "no file-size limit here";

        star ("HEAVY");
        expectBrowserSays (refused);
    }

    // A busy lock is retried, not reported: the failure's line stays.
    {
        const int held = ::open (PresetSettings::lockLocation (settings).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE (held, 0);
        ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);
        star ("HIGH");
        EXPECT_EQ (processor.lastFavouritesWrite(), PresetSettings::Outcome::busy);
        expectBrowserSays (refused);
        ::close (held);
    }

    // The next write that goes through says the marks are saved again, and the one after says
    // nothing.
    star ("LIGHT ENSEMBLE");
    expectBrowserSays ("Favourites are saved again");
    for (const auto* waited : { "HEAVY", "HIGH", "LIGHT ENSEMBLE" })
        EXPECT_TRUE (favouritesOnDisk (settings).contains ("FACTORY/" + juce::String (waited) + "\n")) << waited;

    star ("QUICK MOVEMENTS");
    expectNoMessage();
    EXPECT_TRUE (favouritesOnDisk (settings).contains ("FACTORY/QUICK MOVEMENTS\n"));
}
