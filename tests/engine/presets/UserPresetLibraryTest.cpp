// The process's user preset library: every instance shares what it read, a rescan reads only the
// files that changed, and a load reads its preset's file as it is now.

#include "PresetTestSupport.h"

#include "engine/presets/PresetSettings.h"
#include "engine/presets/UserPresetLibrary.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    class UserPresetLibraryTest : public TemporaryHome
    {
    protected:
        juce::File userFolder() const { return scopedHome->userFolder(); }

        static juce::int64 filesRead() { return UserPresetLibrary::processWide().filesRead(); }

        // The library's files, written an hour ago as a library on disk is, each with one category.
        void writeLibrary (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                const auto file = userFolder().getChildFile ("Preset " + juce::String (i) + ".fgprs");
                writeFile (file, presetDocument ({ { "DryWet", "10" } }, { "lead" }));
                file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
            }
        }

        static std::vector<juce::String> categoriesOf (PluginProcessor& processor, const juce::String& name)
        {
            const auto* preset = presetNamed (processor, name, true);
            return preset != nullptr ? preset->categories : std::vector<juce::String> { "(not listed)" };
        }

        static float valueOf (PluginProcessor& processor, const juce::String& id)
        {
            return processor.valueTreeState.getRawParameterValue (id)->load();
        }

        static size_t userPresetsIn (PluginProcessor& processor)
        {
            return static_cast<size_t> (std::count_if (processor.presets.begin(), processor.presets.end(),
                                                       [] (const auto& preset) { return preset->isUser; }));
        }

        static std::vector<Preset*> userPresets (PluginProcessor& processor)
        {
            std::vector<Preset*> users;
            for (const auto& preset : processor.presets)
                if (preset->isUser)
                    users.push_back (preset.get());
            return users;
        }
    };

    // Far beyond anything here takes; only a fault reaches it.
    constexpr auto patience = std::chrono::seconds (30);
}

TEST_F (UserPresetLibraryTest, CreatingInstancesReadsNoFileAndTheFirstListReadsEachFileOnceForTheProcess)
{
    constexpr int presetCount = 200;
    writeLibrary (presetCount);
    const auto before = filesRead();

    auto first = std::make_unique<FlangerProcessor>();
    auto second = std::make_unique<FlangerProcessor>();
    EXPECT_EQ (filesRead(), before);
    EXPECT_EQ (userPresetsIn (*first), 0u);
    EXPECT_EQ (userPresetsIn (*second), 0u);

    for (auto* processor : { first.get(), second.get() })
    {
        EXPECT_EQ (processor->filteredPresets().size(), factoryPresetNames.size() + presetCount);
        EXPECT_EQ (userPresetsIn (*processor), static_cast<size_t> (presetCount));
    }

    // Later instances, and their lists, read nothing the process has read.
    FlangerProcessor third;
    EXPECT_EQ (third.filteredPresets().size(), factoryPresetNames.size() + presetCount);
    EXPECT_EQ (filesRead(), before + presetCount);
}

TEST_F (UserPresetLibraryTest, ARestoredStateFindsItsPresetRightAfterCreationAndOnlyAUserPresetBringsTheUserPresetsIn)
{
    writeLibrary (50);
    writeFile (userFolder().getChildFile ("My Take.fgprs"), presetDocument ({ { "DryWet", "30" } }));

    FlangerProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);

    // In this order: a factory preset's name, which a DAW restores in every project, leaves the user
    // presets out; a user preset's brings them in and finds it.
    const struct
    {
        const char* name;
        bool found;
        bool user;
        size_t userPresetsAfter;
    } cases[] = { { "ASTRAL", true, false, 0 }, { "MY TAKE", true, true, 51 }, { "NO SUCH PRESET", false, false, 51 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        xml->setAttribute ("PresetName", c.name);
        juce::MemoryBlock named;
        juce::AudioProcessor::copyXmlToBinary (*xml, named);
        processor.setStateInformation (named.getData(), static_cast<int> (named.getSize()));

        EXPECT_EQ (processor.restoredPresetFound.load(), c.found);
        EXPECT_EQ (userPresetsIn (processor), c.userPresetsAfter);
        if (! c.found)
            continue;

        ASSERT_NE (processor.currentPreset, nullptr);
        EXPECT_EQ (processor.currentPreset->name, c.name);
        EXPECT_EQ (processor.currentPreset->isUser, c.user);
    }
}

TEST_F (UserPresetLibraryTest, APipeOrAFolderNamedLikeAPresetIsNeverOpened)
{
    writeLibrary (3);
    const auto pipe = userFolder().getChildFile ("Pipe.fgprs");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (userFolder().getChildFile ("Folder.fgprs").createDirectory().wasOk());

    // Opening the pipe for reading would wait for a writer for ever, in the worker or in the list.
    FlangerProcessor processor;
    auto listed = std::async (std::launch::async, [&]
    {
        const auto presets = processor.filteredPresets();
        return std::make_pair (presets.size(), processor.selectPresetByName ("PIPE", true));
    });

    if (listed.wait_for (patience) != std::future_status::ready)
    {
        // A writer lets the blocked reader go, so the test ends with its failure.
        const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);

        listed.wait();
        FAIL() << "a pipe in the preset folder was opened for reading";
    }

    const auto [count, pipeSelected] = listed.get();
    EXPECT_EQ (count, factoryPresetNames.size() + 3);
    EXPECT_FALSE (pipeSelected);
}

TEST_F (UserPresetLibraryTest, ARescanReadsOnlyTheFilesThatChangedAndEveryInstanceSeesTheChange)
{
    writeLibrary (20);
    FlangerProcessor first;
    FlangerProcessor second;
    ASSERT_EQ (categoriesOf (first, "PRESET 7"), std::vector<juce::String> { "lead" });

    // Nothing changed: the folder is listed, no file is read.
    auto before = filesRead();
    first.loadUserPresets();
    second.loadUserPresets();
    EXPECT_EQ (filesRead(), before);

    // One file changed: the first rescan reads it alone; the other instance's takes what it read.
    writeFile (userFolder().getChildFile ("Preset 7.fgprs"), presetDocument ({ { "DryWet", "20" } }, { "pads", "keys" }));
    before = filesRead();
    first.loadUserPresets();
    EXPECT_EQ (filesRead(), before + 1);
    second.loadUserPresets();
    EXPECT_EQ (filesRead(), before + 1);
    EXPECT_EQ (categoriesOf (first, "PRESET 7"), (std::vector<juce::String> { "pads", "keys" }));
    EXPECT_EQ (categoriesOf (second, "PRESET 7"), (std::vector<juce::String> { "pads", "keys" }));

    // A new file and a deleted one: the new one is read, the deleted one goes from every list.
    writeFile (userFolder().getChildFile ("Preset New.fgprs"), presetDocument ({}));
    ASSERT_TRUE (userFolder().getChildFile ("Preset 3.fgprs").deleteFile());
    before = filesRead();
    first.loadUserPresets();
    second.loadUserPresets();
    EXPECT_EQ (filesRead(), before + 1);
    for (auto* processor : { &first, &second })
    {
        EXPECT_NE (presetNamed (*processor, "PRESET NEW", true), nullptr);
        EXPECT_EQ (presetNamed (*processor, "PRESET 3", true), nullptr);
    }
}

TEST_F (UserPresetLibraryTest, AFileReplacedWithinTheSameSecondByOneOfTheSameSizeIsReadAgain)
{
    // Two documents of one length: only the category differs.
    const auto file = userFolder().getChildFile ("Twin.fgprs");
    const auto lead = presetDocument ({ { "DryWet", "10" } }, { "lead" });
    const auto pads = presetDocument ({ { "DryWet", "10" } }, { "pads" });
    ASSERT_EQ (lead.length(), pads.length());

    // Replaced as preset files are saved (a new file renamed over the old one), and written in place.
    for (const bool inPlace : { false, true })
    {
        SCOPED_TRACE (inPlace ? "written in place" : "renamed over");
        writeFile (file, lead);
        const auto time = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
        file.setLastModificationTime (time);

        FlangerProcessor processor;
        processor.loadUserPresets();
        ASSERT_EQ (categoriesOf (processor, "TWIN"), std::vector<juce::String> { "lead" });

        if (inPlace)
        {
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk());
            stream.setPosition (0);
            stream.writeText (pads, false, false, nullptr);
        }
        else
        {
            writeFile (file, pads);
        }

        // The file system keeps times to the second (or coarser) here: the time is the same again.
        file.setLastModificationTime (time);
        ASSERT_EQ (file.getSize(), static_cast<juce::int64> (lead.getNumBytesAsUTF8()));

        processor.loadUserPresets();
        EXPECT_EQ (categoriesOf (processor, "TWIN"), std::vector<juce::String> { "pads" });
    }
}

TEST_F (UserPresetLibraryTest, InstancesCreatedOnSeveralThreadsAtOnceReadEachFileOnceBetweenThem)
{
    constexpr int presetCount = 200;
    constexpr int threadCount = 6;
    writeLibrary (presetCount);

    const auto before = filesRead();
    std::atomic<int> waiting { threadCount };
    std::vector<size_t> userPresetCounts (threadCount);
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back ([&, t]
        {
            // All of them start together, as a host opening a project on several threads.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();

            FlangerProcessor processor;
            processor.filteredPresets();
            userPresetCounts[static_cast<size_t> (t)] = userPresetsIn (processor);
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (filesRead(), before + presetCount);
    for (const auto count : userPresetCounts)
        EXPECT_EQ (count, static_cast<size_t> (presetCount));
}

TEST_F (UserPresetLibraryTest, LoadingAUserPresetReadsItsFileAsItIsNow)
{
    const auto file = userFolder().getChildFile ("Alpha.fgprs");
    writeFile (file, presetDocument ({ { "DryWet", "10" } }));
    FlangerProcessor processor;
    processor.loadUserPresets();

    // Written over behind the instance's back: the load gets the new values, by name or by file.
    writeFile (file, presetDocument ({ { "DryWet", "30" } }, { "pads" }));
    ASSERT_TRUE (processor.selectPresetByName ("ALPHA", true));
    EXPECT_EQ (valueOf (processor, "DryWet"), 30.0f);
    EXPECT_EQ (categoriesOf (processor, "ALPHA"), std::vector<juce::String> { "pads" });

    // The next rescan reads the changed file once for the process.
    const auto before = filesRead();
    processor.loadUserPresets();
    processor.loadUserPresets();
    EXPECT_EQ (filesRead(), before + 1);

    processor.selectPresetByName ("4bars", true);
    writeFile (file, presetDocument ({ { "DryWet", "40" } }));
    ASSERT_TRUE (processor.selectUserPresetFile (file, true));
    EXPECT_EQ (valueOf (processor, "DryWet"), 40.0f);

    // Gone, or no preset document: nothing loads and the current preset stays.
    const struct
    {
        const char* what;
        const char* text; // null: the file is deleted
        PresetLoadResult result;
    } cases[] = {
        { "deleted", nullptr, PresetLoadResult::fileDeleted },
        { "no preset document", "not a preset", PresetLoadResult::fileUnreadable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeFile (file, presetDocument ({ { "DryWet", "50" } }));
        processor.loadUserPresets();
        ASSERT_TRUE (processor.selectPresetByName ("4bars", true));
        const float before4bars = valueOf (processor, "DryWet");

        if (c.text == nullptr)
            ASSERT_TRUE (file.deleteFile());
        else
            writeFile (file, c.text);

        const auto all = processor.filteredPresets();
        const auto alpha = std::find (all.begin(), all.end(), presetNamed (processor, "ALPHA", true));
        ASSERT_NE (alpha, all.end());
        EXPECT_EQ (processor.loadPresetAt (static_cast<int> (alpha - all.begin()), true), c.result);
        EXPECT_FALSE (processor.selectPresetByName ("ALPHA", true));
        EXPECT_EQ (valueOf (processor, "DryWet"), before4bars);
        ASSERT_NE (processor.currentPreset, nullptr);
        EXPECT_EQ (processor.currentPreset->name, "4BARS");
    }
}

TEST_F (UserPresetLibraryTest, AFileWhoseNameIsNotUtf8IsSkippedAndToldOnceWhileItStays)
{
    writeLibrary (2);
    // A stray continuation byte, as a Latin-1 archive unpacked here leaves.
    const std::string unreadable = userFolder().getFullPathName().toStdString() + "/N\x80" + std::string (40, 'n');
    const auto writeRaw = [] (const std::string& path) { std::ofstream (path) << "<plist/>"; };

    FlangerProcessor processor;
    auto& store = processor.presetStore;

    // Each step: a change in the folder, then a look, and whether the look has news to tell.
    const struct
    {
        const char* what;
        std::function<void()> change;
        bool told;
    } steps[] = {
        { "one such file", [&] { writeRaw (unreadable + ".fgprs"); }, true },
        { "the same file still there", [] {}, false },
        { "such a file that is no preset file", [&] { writeRaw (unreadable + ".txt"); }, false },
        { "a second one", [&] { writeRaw (unreadable + "2.fgprs"); }, true },
        { "both gone", [&] { std::remove ((unreadable + ".fgprs").c_str()); std::remove ((unreadable + "2.fgprs").c_str()); }, false },
        { "one back", [&] { writeRaw (unreadable + ".fgprs"); }, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        processor.loadUserPresets();
        EXPECT_EQ (store.takeUnreadableNameNotice(), step.told);
        EXPECT_FALSE (store.takeUnreadableNameNotice());
        EXPECT_EQ (userPresetsIn (processor), 2u);
        EXPECT_NE (presetNamed (processor, "PRESET 1", true), nullptr);
    }

    // Gone before the temporary home is deleted through JUCE, which would list them.
    for (const char* suffix : { ".fgprs", "2.fgprs", ".txt" })
        std::remove ((unreadable + suffix).c_str());
}

TEST_F (UserPresetLibraryTest, ARegularFileWhoseNameCannotBeAPresetNameIsSkippedAndToldAndNoOtherEntryIsCounted)
{
    writeFile (userFolder().getChildFile ("New.fgprs"), presetDocument ({}));
    const auto document = presetDocument ({}).toStdString();
    const auto folder = userFolder().getFullPathName().toStdString() + "/";
    const auto elsewhere = home.getFullPathName().toStdString() + "/elsewhere";
    ASSERT_TRUE (std::filesystem::create_directory (elsewhere));
    std::ofstream (elsewhere + "/preset") << document;

    using Make = std::function<bool (const std::string&)>;
    const Make file = [&] (const std::string& path) { return static_cast<bool> (std::ofstream (path) << document); };
    const Make subfolder = [] (const std::string& path) { return ::mkdir (path.c_str(), 0700) == 0; };
    const Make pipe = [] (const std::string& path) { return ::mkfifo (path.c_str(), 0600) == 0; };
    const Make socket = [] (const std::string& path) { return ::mknod (path.c_str(), S_IFSOCK | 0600, 0) == 0; };
    const auto linkTo = [] (const std::string& target) -> Make
    {
        return [target] (const std::string& path) { return ::symlink (target.c_str(), path.c_str()) == 0; };
    };

    const struct
    {
        const char* what;
        const char* name;
        Make make;
        bool told; // skipped, and the user is told
        const char* listedAs; // the user preset it adds to NEW, or null
    } cases[] = {
        { "a file whose name is not UTF-8", "N\x80n.fgprs", file, true, nullptr },
        { "a line end", "New\nLine.fgprs", file, true, nullptr },
        { "a carriage return", "New\rLine.fgprs", file, true, nullptr },
        { "a tab", "Tab\tStop.fgprs", file, true, nullptr },
        { "a delete character", "Del\x7f.fgprs", file, true, nullptr },
        { "an unpaired double quote", "A\"B.fgprs", file, true, nullptr },
        { "three double quotes", "\"A\" B\".fgprs", file, true, nullptr },
        { "paired double quotes", "Say \"Hi\".fgprs", file, false, "SAY \"HI\"" },
        { "a link to a file, by a name that is not UTF-8", "L\x80n.fgprs", linkTo (elsewhere + "/preset"), true, nullptr },
        { "a link to a file, by a line end", "Link\nEnd.fgprs", linkTo (elsewhere + "/preset"), true, nullptr },
        { "a folder whose name is not UTF-8", "F\x80n.fgprs", subfolder, false, nullptr },
        { "a folder whose name holds a line end", "Folder\nEnd.fgprs", subfolder, false, nullptr },
        { "a pipe whose name is not UTF-8", "P\x80n.fgprs", pipe, false, nullptr },
        { "a socket whose name is not UTF-8", "S\x80n.fgprs", socket, false, nullptr },
        { "a link to a folder, by a name that is not UTF-8", "D\x80n.fgprs", linkTo (elsewhere), false, nullptr },
    };

    FlangerProcessor processor;
    auto& store = processor.presetStore;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = folder + c.name;
        ASSERT_TRUE (c.make (path));

        processor.loadUserPresets();
        EXPECT_EQ (store.takeUnreadableNameNotice(), c.told);

        std::vector<juce::String> expected { "NEW" };
        if (c.listedAs != nullptr)
            expected.push_back (c.listedAs);
        EXPECT_EQ (namesOf (userPresets (processor)), expected);

        // Gone before the next case, and before the temporary home is deleted through JUCE, which
        // would list it.
        std::filesystem::remove (path);
        processor.loadUserPresets();
    }
}

TEST_F (UserPresetLibraryTest, AMarkStaysOnItsOwnPresetThroughTheSettingsFileAndAClickWritesItsLineOnce)
{
    // Names beside NEW that a line of the favourites text could split or run into the next line.
    for (const char* name : { "New", "New\nLine", "A\"B", "Say \"Hi\"", "Zed" })
        writeFile (userFolder().getChildFile (name + juce::String (".fgprs")), presetDocument ({}));

    // Every listed preset but NEW is marked, then each is clicked off and on again.
    juce::String expected;
    juce::String written;
    {
        FlangerProcessor processor;
        processor.loadUserPresets();
        std::vector<Preset*> marked;
        for (auto* preset : userPresets (processor))
        {
            if (preset->name != "NEW")
            {
                marked.push_back (preset);
                processor.presetStore.setFavourite (*preset, true);
                expected << "USER/" << preset->name << "\n";
            }
        }

        processor.saveFavourites();
        written = favouritesOnDisk (settingsFile());

        for (auto* preset : marked)
        {
            for (const bool on : { false, true })
            {
                processor.presetStore.setFavourite (*preset, on);
                processor.saveFavourites();
            }
        }

        EXPECT_EQ (favouritesOnDisk (settingsFile()), written) << "the clicks changed the file";
    }

    EXPECT_EQ (written, expected);

    FlangerProcessor next;
    next.loadUserPresets();
    for (const auto* preset : userPresets (next))
        EXPECT_EQ (preset->favourite, preset->name != "NEW") << preset->name;
}

TEST_F (UserPresetLibraryTest, ASettingsWriteClearsLeftoverTemporariesAndLeavesFilesWithUnreadableNames)
{
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto stem = folder.getFullPathName().toStdString() + "/" + settingsFile().getFileNameWithoutExtension().toStdString();
    const std::string unreadable[] = { stem + "_temp\x80" + "1a.settings", folder.getFullPathName().toStdString() + "/N\x80nn.settings" };
    for (const auto& path : unreadable)
        std::ofstream (path) << "x";

    const auto leftover = folder.getChildFile (settingsFile().getFileNameWithoutExtension() + "_temp1a2b.settings");
    writeFile (leftover, "x");
    const auto linked = folder.getChildFile (settingsFile().getFileNameWithoutExtension() + "_temp3c.settings");
    ASSERT_TRUE (home.getChildFile ("kept").replaceWithText ("x"));
    ASSERT_TRUE (home.getChildFile ("kept").createSymbolicLink (linked, true));

    ASSERT_EQ (PresetSettings::update (settingsFile(), "favorites", [] (const juce::String&) { return juce::String ("USER/A"); }),
               PresetSettings::Outcome::written);

    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (linked.isSymbolicLink());
    EXPECT_TRUE (home.getChildFile ("kept").existsAsFile());
    for (const auto& path : unreadable)
    {
        EXPECT_TRUE (std::filesystem::exists (path)) << "a file with an unreadable name was touched";
        std::remove (path.c_str());
    }
}
