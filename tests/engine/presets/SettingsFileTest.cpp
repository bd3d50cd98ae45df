// The settings file itself: how it is written, what is left alone, put aside and cleared.

#include "FilePermissions.h"
#include "PresetTestSupport.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    class SettingsFileTest : public TemporaryHome
    {
    protected:
        void SetUp() override
        {
            TemporaryHome::SetUp();
            ASSERT_TRUE (folder().createDirectory().wasOk());
        }

        juce::File folder() const { return settingsFile().getParentDirectory(); }

        std::vector<juce::String> folderContents() const
        {
            std::vector<juce::String> names;
            for (const auto& file : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.push_back (file.getFileName());

            std::sort (names.begin(), names.end());
            return names;
        }

        static bool isFavourite (PluginProcessor& processor, const juce::String& name)
        {
            const auto* preset = presetNamed (processor, name, false);
            return preset != nullptr && preset->favourite;
        }
    };
}

TEST_F (SettingsFileTest, AChangeIsWrittenInJucesCompressedFormatAndJuceReadsBackEveryKeyAsItWasSet)
{
    const auto saveWithJuce = [] (const juce::File& file, const juce::String& favourites)
    {
        juce::PropertiesFile properties (file, PresetSettings::options ("KOVRIN Flanger"));
        properties.setValue ("window", "100 200");
        properties.setValue ("favorites", favourites);
        properties.setValue ("zone", juce::String (juce::CharPointer_UTF8 ("\xc3\xbc" "ber")));
        return properties.save();
    };

    // Long enough for several blocks of compressed data.
    juce::String held ("FACTORY/4BARS\n");
    for (int i = 0; i < 5000; ++i)
        held << "USER/GONE " << i << "\n";

    ASSERT_TRUE (saveWithJuce (settingsFile(), held));
    const auto expected = folder().getChildFile ("expected");
    ASSERT_TRUE (saveWithJuce (expected, held + "FACTORY/HIGH\n"));

    const auto outcome = PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& text)
    {
        return text + "FACTORY/HIGH\n";
    });
    ASSERT_EQ (outcome, PresetSettings::Outcome::written);

    juce::MemoryBlock written;
    ASSERT_TRUE (settingsFile().loadFileAsData (written));
    ASSERT_GE (written.getSize(), size_t (4));
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (written.getData()), juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
        << "not JUCE's compressed binary format";

    const auto options = PresetSettings::options ("KOVRIN Flanger");
    juce::PropertiesFile read (settingsFile(), options), saved (expected, options);
    EXPECT_EQ (read.getAllProperties().getAllKeys(), saved.getAllProperties().getAllKeys());
    EXPECT_EQ (read.getAllProperties().getAllValues(), saved.getAllProperties().getAllValues());
}

TEST_F (SettingsFileTest, AFileThatCannotBeReadIsLeftWhereItIsAndTheChangesWaitForIt)
{
    const auto path = settingsFile().getFullPathName();

    // Each way the reader finds something it cannot open; the last needs this thread to lose
    // root's power over file modes (the tests may run as root).
    const struct
    {
        const char* what;
        std::function<void()> place, unblock;
        std::function<bool()> isAsItWas;
        juce::String favouritesAfter;
        bool needsEnforcedPermissions = false;
    } cases[] = {
        { "a folder in its place",
          [&] { ASSERT_TRUE (settingsFile().createDirectory() && settingsFile().getChildFile ("inside").replaceWithText ("x")); },
          [&] { ASSERT_TRUE (settingsFile().deleteRecursively()); },
          [&] { return settingsFile().getChildFile ("inside").loadFileAsString() == "x"; },
          "FACTORY/HIGH\n" },
        { "a pipe in its place",
          [&] { ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0); },
          [&] { ASSERT_TRUE (settingsFile().deleteFile()); },
          [&] { struct stat s {}; return ::stat (path.toRawUTF8(), &s) == 0 && S_ISFIFO (s.st_mode); },
          "FACTORY/HIGH\n" },
        { "a file its user may not read",
          [&]
          {
              writeFavouritesOnDisk (settingsFile(), "FACTORY/4BARS\n");
              ASSERT_EQ (::chmod (path.toRawUTF8(), 0), 0);
          },
          [&] { ASSERT_EQ (::chmod (path.toRawUTF8(), 0644), 0); },
          [&]
          {
              struct stat s {};
              return ::stat (path.toRawUTF8(), &s) == 0 && S_ISREG (s.st_mode) && (s.st_mode & 0777) == 0;
          },
          "FACTORY/4BARS\nFACTORY/HIGH\n", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folder().deleteRecursively() && folder().createDirectory().wasOk());
        c.place();

        FilePermissionsEnforced enforced;
        if (c.needsEnforcedPermissions)
        {
            if (const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK); descriptor >= 0)
            {
                ::close (descriptor);
                GTEST_SKIP() << c.what << ": this thread can read it all the same";
            }
        }

        {
            FlangerProcessor processor;
            for (const auto& preset : processor.presets)
                EXPECT_FALSE (preset->favourite) << "a mark from nowhere";

            presetNamed (processor, "HIGH", false)->setFavourite (true);
            processor.saveFavourites();
            EXPECT_TRUE (processor.presetStore.hasFavouriteChanges()) << "a change counted as written";
            EXPECT_TRUE (isFavourite (processor, "HIGH"));
            EXPECT_TRUE (c.isAsItWas()) << "it was moved or written over";
            EXPECT_EQ (folderContents(), (std::vector<juce::String> { "KOVRIN Flanger.settings", "KOVRIN Flanger.settings.lock" }))
                << "something was put aside";

            // Once it can be read (or is gone), the next save writes the change.
            c.unblock();
            processor.saveFavourites();
            EXPECT_FALSE (processor.presetStore.hasFavouriteChanges());
        }

        EXPECT_EQ (favouritesOnDisk (settingsFile()), c.favouritesAfter);
    }
}

TEST_F (SettingsFileTest, FilesPutAsideAtTheSameMomentEachKeepANameOfTheirOwn)
{
    // Threads that each place a file of their own where the settings file lives (only when nothing
    // is there, so no placed file is lost on the way) and put aside whatever they find there.
    constexpr int threads = 4;
    constexpr int filesEach = 60;
    std::atomic<int> placed { 0 };
    std::atomic<bool> go { false };

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back ([&, t]
        {
            while (! go) {}

            for (int i = 0; i < filesEach; ++i)
            {
                const auto own = folder().getChildFile ("own " + juce::String (t));
                own.replaceWithText (juce::String (t) + "/" + juce::String (i));

                if (::link (own.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()) == 0)
                    ++placed;

                own.deleteFile();
                PresetSettings::putAside (settingsFile());
            }
        });
    }

    go = true;
    for (auto& worker : workers)
        worker.join();

    PresetSettings::putAside (settingsFile());

    std::set<juce::String> kept;
    int backups = 0;
    for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, "*.bak"))
    {
        ++backups;
        kept.insert (file.loadFileAsString());
    }

    EXPECT_EQ (backups, placed.load()) << "a file put aside went over another";
    EXPECT_EQ (static_cast<int> (kept.size()), placed.load());
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SettingsFileTest, TheNextWriteClearsTemporaryFilesLeftByKilledWritersAndNothingElse)
{
    const char* const leftovers[] = { "KOVRIN Flanger_temp1a2b3c4d.settings", "KOVRIN Flanger_temp0.settings",
                                      "KOVRIN Flanger_tempffffffff2.settings" };
    const char* const others[] = { "KOVRIN Flanger_temp.settings", "KOVRIN Flanger_tempXYZ.settings",
                                   "KOVRIN Flanger_temp12.settings.bak", "Other_temp12.settings",
                                   "KOVRIN Flanger_temp12.txt", "KOVRIN Flanger.settings.bak" };

    for (const auto* name : leftovers)
        ASSERT_TRUE (folder().getChildFile (name).replaceWithText ("half"));

    for (const auto* name : others)
        ASSERT_TRUE (folder().getChildFile (name).replaceWithText ("keep"));

    // Such a name one level down is not in the settings folder.
    const auto below = folder().getChildFile ("below").getChildFile ("KOVRIN Flanger_temp12.settings");
    ASSERT_TRUE (below.getParentDirectory().createDirectory().wasOk() && below.replaceWithText ("keep"));

    {
        FlangerProcessor processor;
        EXPECT_TRUE (folder().getChildFile (leftovers[0]).exists()) << "creating an instance is no write";
        presetNamed (processor, "HIGH", false)->setFavourite (true);
        processor.saveFavourites();
    }

    for (const auto* name : leftovers)
        EXPECT_FALSE (folder().getChildFile (name).exists()) << name;

    for (const auto* name : others)
        EXPECT_EQ (folder().getChildFile (name).loadFileAsString(), "keep") << name;

    EXPECT_EQ (below.loadFileAsString(), "keep");
    EXPECT_EQ (favouritesOnDisk (settingsFile()), "FACTORY/HIGH\n");
}
