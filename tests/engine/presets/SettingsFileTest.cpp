// The settings file itself: how it is written, what is left alone, put aside and cleared.

#include "FilePermissions.h"
#include "PresetTestSupport.h"

#include <algorithm>
#include <chrono>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Fixture for tests that touch the settings folder directly; each test gets its own home from
    // TemporaryHome, so files placed by one test never reach another.
    class SettingsFileTest : public TemporaryHome
    {
    protected:
        void SetUp() override
        {
            TemporaryHome::SetUp();
            // The folder is made before any instance exists, so tests can place files in it and
            // list it before anything writes there.
            ASSERT_TRUE (folder().createDirectory().wasOk());
        }

        juce::File folder() const { return settingsFile().getParentDirectory(); }

        // Lists only the folder's direct children, files and folders alike, and sorts them so a
        // comparison with a fixed vector does not depend on the order the file system lists them
        // in.
        std::vector<juce::String> folderContents() const
        {
            std::vector<juce::String> names;
            for (const auto& file : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.push_back (file.getFileName());

            std::sort (names.begin(), names.end());
            return names;
        }

        // Looks up the factory preset only; a name with no such preset reads as unmarked rather
        // than failing.
        static bool isFavourite (PluginProcessor& processor, const juce::String& name)
        {
            const auto* preset = presetNamed (processor, name, false);
            return preset != nullptr && preset->favourite;
        }
    };
}

TEST_F (SettingsFileTest, AChangeIsWrittenInJucesCompressedFormatAndJuceReadsBackEveryKeyAsItWasSet)
{
    // Writes the same three keys through JUCE's own PropertiesFile with the plugin's options, so a
    // file written by JUCE itself is the reference the update is compared with.
    const auto saveWithJuce = [] (const juce::File& file, const juce::String& favourites)
    {
        juce::PropertiesFile properties (file, PresetSettings::options ("KOVRIN Flanger"));
        properties.setValue ("window", "100 200");
        properties.setValue ("favorites", favourites);
        // A value whose bytes go beyond ASCII checks that text survives the update's own encoding.
        properties.setValue ("zone", juce::String (juce::CharPointer_UTF8 ("\xc3\xbc" "ber")));
        return properties.save();
    };

    // Long enough for several blocks of compressed data.
    juce::String held ("FACTORY/4BARS\n");
    // Lines of 12 to 15 bytes each, about 70 KB of text in all.
    for (int i = 0; i < 5000; ++i)
        held << "USER/GONE " << i << "\n";

    ASSERT_TRUE (saveWithJuce (settingsFile(), held));
    const auto expected = folder().getChildFile ("expected");
    // The reference holds exactly what the update below should produce: the held text with one
    // more line.
    ASSERT_TRUE (saveWithJuce (expected, held + "FACTORY/HIGH\n"));

    const auto outcome = PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& text)
    {
        return text + "FACTORY/HIGH\n";
    });
    ASSERT_EQ (outcome, PresetSettings::Outcome::written);

    juce::MemoryBlock written;
    ASSERT_TRUE (settingsFile().loadFileAsData (written));
    ASSERT_GE (written.getSize(), size_t (4));
    // JUCE's compressed properties files begin with the magic number made from these four
    // characters, read little-endian from the first four bytes.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (written.getData()), juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
        << "not JUCE's compressed binary format";

    const auto options = PresetSettings::options ("KOVRIN Flanger");
    // Keys and values are compared as JUCE reads them, not byte for byte, so two compressions of
    // the same content still count as equal.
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
        // place builds the obstacle, unblock makes the path readable again or clears it, isAsItWas
        // checks the obstacle untouched, and favouritesAfter is the value expected on disk once
        // the instance is gone.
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
              // A real settings file holding 4BARS is made unreadable, so after unblock its mark
              // is merged with HIGH; in the folder and pipe cases the path is cleared, leaving
              // HIGH alone.
              writeFavouritesOnDisk (settingsFile(), "FACTORY/4BARS\n");
              ASSERT_EQ (::chmod (path.toRawUTF8(), 0), 0);
          },
          [&] { ASSERT_EQ (::chmod (path.toRawUTF8(), 0644), 0); },
          [&]
          {
              struct stat s {};
              // Still a regular file with every mode bit clear, so it was neither replaced nor
              // given other permissions.
              return ::stat (path.toRawUTF8(), &s) == 0 && S_ISREG (s.st_mode) && (s.st_mode & 0777) == 0;
          },
          "FACTORY/4BARS\nFACTORY/HIGH\n", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Wiped and made again for each case, so nothing left by one case reaches the next.
        ASSERT_TRUE (folder().deleteRecursively() && folder().createDirectory().wasOk());
        c.place();

        FilePermissionsEnforced enforced;
        if (c.needsEnforcedPermissions)
        {
            // If the probe can open the file, the mode bits do not stop this thread and the case
            // proves nothing. GTEST_SKIP ends the whole test, not just this case, so this case
            // must stay last in the list.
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

            // HIGH is a factory preset, so presetNamed does not return null here.
            presetNamed (processor, "HIGH", false)->setFavourite (true);
            processor.saveFavourites();
            // The change must still count as unwritten, keep its mark in memory, leave the
            // obstacle as it was, and put nothing aside: the folder holds only the settings name
            // and the lock file.
            EXPECT_TRUE (processor.presetStore.hasFavouriteChanges()) << "a change counted as written";
            EXPECT_TRUE (isFavourite (processor, "HIGH"));
            EXPECT_TRUE (c.isAsItWas()) << "it was moved or written over";
            EXPECT_EQ (folderContents(), (std::vector<juce::String> { "KOVRIN Flanger.settings", "KOVRIN Flanger.settings.lock" }))
                << "something was put aside";

            // Once it can be read (or is gone), the next save writes the change.
            c.unblock();
            // With the path readable or gone, this save writes the held change and clears it.
            processor.saveFavourites();
            EXPECT_FALSE (processor.presetStore.hasFavouriteChanges());
        }

        // Checked after the processor's scope closes, so anything its destruction writes is
        // included.
        EXPECT_EQ (favouritesOnDisk (settingsFile()), c.favouritesAfter);
    }
}

TEST_F (SettingsFileTest, FilesPutAsideAtTheSameMomentEachKeepANameOfTheirOwn)
{
    // Threads that each place a file of their own where the settings file lives (only when nothing
    // is there, so no placed file is lost on the way) and put aside whatever they find there.
    constexpr int threads = 4;
    // Four threads of 60 attempts each, 240 placements at most; placed counts only the links that
    // succeed.
    constexpr int filesEach = 60;
    std::atomic<int> placed { 0 };
    std::atomic<bool> go { false };

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back ([&, t]
        {
            // Each thread spins until go, so all four start together and their putAside calls
            // overlap as much as possible.
            while (! go) {}

            for (int i = 0; i < filesEach; ++i)
            {
                // Each thread has its own source name, so no thread overwrites another's file
                // before linking it.
                const auto own = folder().getChildFile ("own " + juce::String (t));
                own.replaceWithText (juce::String (t) + "/" + juce::String (i));

                // link fails when the settings name already exists, so a file is placed only into
                // an empty slot and never over one not yet put aside; each success is counted.
                if (::link (own.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()) == 0)
                    ++placed;

                // After this the settings name is the only name the placed content has, so losing
                // it would lose that file.
                own.deleteFile();
                PresetSettings::putAside (settingsFile());
            }
        });
    }

    go = true;
    for (auto& worker : workers)
        worker.join();

    // Any file placed after the last thread's own putAside is moved here, so every placed file
    // should end up as a backup.
    PresetSettings::putAside (settingsFile());

    std::set<juce::String> kept;
    int backups = 0;
    // Each placed file holds a distinct "t/i" text, so the set's size counts the distinct files
    // kept; equal counts mean no backup replaced another.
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
    // Leftovers are the plugin's name, "_temp", one or more hex digits and ".settings"; 8, 1 and 9
    // digits all count.
    const char* const leftovers[] = { "KOVRIN Flanger_temp1a2b3c4d.settings", "KOVRIN Flanger_temp0.settings",
                                      "KOVRIN Flanger_tempffffffff2.settings" };
    // Each differs by one point: no digits, letters that are not hex, an extra suffix, another
    // name, another extension, or a plain backup.
    const char* const others[] = { "KOVRIN Flanger_temp.settings", "KOVRIN Flanger_tempXYZ.settings",
                                   "KOVRIN Flanger_temp12.settings.bak", "Other_temp12.settings",
                                   "KOVRIN Flanger_temp12.txt", "KOVRIN Flanger.settings.bak" };

    for (const auto* name : leftovers)
        ASSERT_TRUE (folder().getChildFile (name).replaceWithText ("half"));

    for (const auto* name : others)
        ASSERT_TRUE (folder().getChildFile (name).replaceWithText ("keep"));

    // Such a name one level down is not in the settings folder.
    const auto below = folder().getChildFile ("below").getChildFile ("KOVRIN Flanger_temp12.settings");
    // The clearing looks only at the settings folder itself, not the folders inside it.
    ASSERT_TRUE (below.getParentDirectory().createDirectory().wasOk() && below.replaceWithText ("keep"));

    {
        FlangerProcessor processor;
        // Creating an instance only reads, so the leftovers are still there until the first write.
        EXPECT_TRUE (folder().getChildFile (leftovers[0]).exists()) << "creating an instance is no write";
        presetNamed (processor, "HIGH", false)->setFavourite (true);
        processor.saveFavourites();
    }

    for (const auto* name : leftovers)
        EXPECT_FALSE (folder().getChildFile (name).exists()) << name;

    for (const auto* name : others)
        EXPECT_EQ (folder().getChildFile (name).loadFileAsString(), "keep") << name;

    EXPECT_EQ (below.loadFileAsString(), "keep");
    // The leftovers did not disturb the write itself.
    EXPECT_EQ (favouritesOnDisk (settingsFile()), "FACTORY/HIGH\n");
}

namespace
{
    // Turns (line, on) pairs into changes; a line that changeOf rejects fails the test but its
    // untouched change is still added.
    std::vector<FavouriteLines::Change> lineChanges (std::initializer_list<std::pair<const char*, bool>> lines)
    {
        std::vector<FavouriteLines::Change> changes;
        for (const auto& [line, on] : lines)
        {
            FavouriteLines::Change change;
            EXPECT_TRUE (FavouriteLines::changeOf (juce::CharPointer_UTF8 (line), on, change)) << line;
            changes.push_back (change);
        }

        return changes;
    }

    // The name a set-aside file of the settings file would have, made at this time by this process.
    juce::String pendingName (juce::int64 nanosecondsSince1970, const char* end = "")
    {
        // The time is padded to 19 digits, so 1000 becomes sixteen zeros followed by 1000, then
        // "-4242" and any given ending.
        return "KOVRIN Flanger.settings.pending-" + juce::String (nanosecondsSince1970).paddedLeft ('0', 19) + "-4242" + end;
    }

    juce::int64 nanosecondsAgo (std::chrono::nanoseconds ago)
    {
        // The system clock's time minus ago, as nanoseconds since its epoch.
        return std::chrono::duration_cast<std::chrono::nanoseconds> ((std::chrono::system_clock::now() - ago).time_since_epoch()).count();
    }
}

TEST_F (SettingsFileTest, ChangesSetAsideShowAtOnceAndTheNextWriteMergesThemInTheOrderTheyWereMade)
{
    writeFavouritesOnDisk (settingsFile(), "FACTORY/ASTRAL\nFACTORY/HIGH\n");
    // The bytes before any reading, to show below that reading writes nothing.
    juce::MemoryBlock before;
    ASSERT_TRUE (settingsFile().loadFileAsData (before));

    // A release marks CLICKY and takes ASTRAL away; a later one takes CLICKY away again (by a line
    // in another case, which names the same preset) and marks 4BARS.
    ASSERT_TRUE (PresetSettings::setAside (settingsFile(), "favorites", lineChanges ({ { "FACTORY/CLICKY", true }, { "FACTORY/ASTRAL", false } })));
    // Applied in order: ASTRAL, HIGH becomes CLICKY, HIGH after the first change, then 4BARS, HIGH
    // after the second, whose lowercase line still names CLICKY.
    ASSERT_TRUE (PresetSettings::setAside (settingsFile(), "favorites", lineChanges ({ { "FACTORY/clicky", false }, { "FACTORY/4BARS", true } })));

    // readShared returns the file's value with the set-aside changes applied, without writing
    // them.
    EXPECT_EQ (PresetSettings::readShared (settingsFile())->values["favorites"], "FACTORY/4BARS\nFACTORY/HIGH\n");
    {
        FlangerProcessor reader;
        for (const auto* name : { "4BARS", "HIGH" })
            EXPECT_TRUE (isFavourite (reader, name)) << name;

        for (const auto* name : { "ASTRAL", "CLICKY" })
            EXPECT_FALSE (isFavourite (reader, name)) << name;
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_EQ (after, before) << "reading wrote the file";

    // Any write merges them, even one that changes nothing itself, and removes their files.
    ASSERT_EQ (PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& held) { return held; }),
               PresetSettings::Outcome::written);
    // The merged result is now in the file itself and the set-aside files are gone, leaving only
    // the settings file and its lock.
    EXPECT_EQ (favouritesOnDisk (settingsFile()), "FACTORY/4BARS\nFACTORY/HIGH\n");
    EXPECT_EQ (folderContents(), (std::vector<juce::String> { "KOVRIN Flanger.settings", "KOVRIN Flanger.settings.lock" }));
}

// What lies in the settings folder beside a set-aside file that a write merges: none of it is
// merged, and only what is surely no writer's any more goes.
TEST_F (SettingsFileTest, AWriteMergesOnlyWholeSetAsideFilesAndKeepsWhatItCannotUse)
{
    // The bytes of a set-aside file that marks ASTRAL, made in another folder.
    const auto scratch = home.getChildFile ("scratch").getChildFile ("KOVRIN Flanger.settings");
    // Made in a scratch folder so its bytes can be copied under any name; exactly one file is
    // expected there.
    ASSERT_TRUE (PresetSettings::setAside (scratch, "favorites", lineChanges ({ { "FACTORY/ASTRAL", true } })));
    const auto made = scratch.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (made.size(), 1);
    juce::MemoryBlock marksAstral;
    ASSERT_TRUE (made[0].loadFileAsData (marksAstral));

    const auto now = nanosecondsAgo (std::chrono::nanoseconds (0));
    // A temporary named eleven minutes back counts as one whose writer died; one named now does
    // not.
    const auto elevenMinutesAgo = nanosecondsAgo (std::chrono::minutes (11));

    enum class After { kept, putAside, removed };
    const struct
    {
        juce::String name;
        bool settingsFormat; // marks ASTRAL, else holds bytes of no settings file
        After after;
    } files[] = {
        { pendingName (now - 1000), false, After::putAside },        // damaged: kept aside, unread from then on
        { pendingName (now, ".temp"), true, After::kept },           // a temporary its writer may still be writing
        { pendingName (elevenMinutesAgo, ".temp"), true, After::removed }, // one whose writer died mid-write
        { pendingName (elevenMinutesAgo, ".temp~"), true, After::kept },
        { pendingName (now).replace ("-4242", "-"), true, After::kept },
        { pendingName (now).replace ("-4242", "-42a"), true, After::kept },
        { "KOVRIN Flanger.settings.pending-" + juce::String (now).substring (1) + "-4242", true, After::kept }, // eighteen digits
        { pendingName (now).replace ("KOVRIN Flanger.settings", "Other.settings"), true, After::kept },
        { pendingName (now).replace ("KOVRIN Flanger.settings", "KOVRIN Flanger.setting"), true, After::kept },
    };

    for (const auto& f : files)
    {
        if (f.settingsFormat)
            ASSERT_TRUE (folder().getChildFile (f.name).replaceWithData (marksAstral.getData(), marksAstral.getSize()));
        else
            ASSERT_TRUE (folder().getChildFile (f.name).replaceWithText ("not a settings file"));
    }

    // The one that counts takes CLICKY away; every other file marks ASTRAL, or holds nothing.
    writeFavouritesOnDisk (settingsFile(), "FACTORY/CLICKY\nFACTORY/HIGH\n");
    // The names before the set-aside, so the one it adds is found by difference below.
    const auto namesBefore = folderContents();
    ASSERT_TRUE (PresetSettings::setAside (settingsFile(), "favorites", lineChanges ({ { "FACTORY/CLICKY", false } })));
    juce::String counted;
    for (const auto& name : folderContents())
        if (std::find (namesBefore.begin(), namesBefore.end(), name) == namesBefore.end())
            counted = name;
    ASSERT_TRUE (counted.startsWith ("KOVRIN Flanger.settings.pending-")) << counted;

    // A link named like a set-aside file, to one outside the folder, and a file whose name is not
    // UTF-8, are left alone.
    const auto link = folder().getChildFile (pendingName (now + 1));
    ASSERT_EQ (::symlink (made[0].getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // Made with open on raw bytes, since the name's bytes are not valid UTF-8.
    const auto strayName = folder().getFullPathName().toStdString() + "/KOVRIN Flanger.settings.pending-\xff";
    {
        const int descriptor = ::open (strayName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE (descriptor, 0);
        ::close (descriptor);
    }

    // Only the file set aside for real counts: CLICKY goes and ASTRAL, marked by every other file,
    // does not appear.
    EXPECT_EQ (PresetSettings::readShared (settingsFile())->values["favorites"], "FACTORY/HIGH\n");
    ASSERT_EQ (PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& held) { return held; }),
               PresetSettings::Outcome::written);
    EXPECT_EQ (favouritesOnDisk (settingsFile()), "FACTORY/HIGH\n");

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        const auto file = folder().getChildFile (f.name);
        const auto aside = folder().getChildFile (f.name + ".bak");
        // Each file stays, goes aside as name plus ".bak", or is removed, as its After value says;
        // only the damaged file is put aside, with its text intact.
        EXPECT_EQ (file.existsAsFile(), f.after == After::kept);
        EXPECT_EQ (aside.existsAsFile(), f.after == After::putAside);
        if (f.after == After::putAside)
            EXPECT_EQ (aside.loadFileAsString(), "not a settings file");
    }

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (made[0].existsAsFile());
    // unlink succeeds only if the stray file was still there.
    EXPECT_EQ (::unlink (strayName.c_str()), 0) << "the file whose name is not UTF-8 is gone";
    // The merged set-aside file is removed once its change is in the file.
    EXPECT_FALSE (folder().getChildFile (counted).exists()) << "the set-aside file merged is still there";
}

TEST_F (SettingsFileTest, ASetAsideFileThatCannotBeReadIsLeftForALaterWrite)
{
    writeFavouritesOnDisk (settingsFile(), "FACTORY/HIGH\n");
    ASSERT_TRUE (PresetSettings::setAside (settingsFile(), "favorites", lineChanges ({ { "FACTORY/ASTRAL", true } })));
    const auto setAside = folder().findChildFiles (juce::File::findFiles, false, "*.pending-*");
    ASSERT_EQ (setAside.size(), 1);
    const auto path = setAside[0].getFullPathName();
    // Mode 0, so the set-aside file cannot be opened unless this thread ignores mode bits.
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0), 0);

    {
        FilePermissionsEnforced enforced;
        if (const int descriptor = ::open (path.toRawUTF8(), O_RDONLY); descriptor >= 0)
        {
            ::close (descriptor);
            GTEST_SKIP() << "this thread can read it all the same";
        }

        // The write goes ahead without the unreadable set-aside file, so ASTRAL is not yet in the
        // result.
        EXPECT_EQ (PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& held) { return held + "FACTORY/CLICKY\n"; }),
                   PresetSettings::Outcome::written);
    }

    EXPECT_EQ (favouritesOnDisk (settingsFile()), "FACTORY/HIGH\nFACTORY/CLICKY\n");
    EXPECT_TRUE (setAside[0].existsAsFile()) << "it was removed unread";

    // Once readable, the next write merges it and removes it; ASTRAL lands before HIGH and CLICKY.
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0644), 0);
    ASSERT_EQ (PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& held) { return held; }),
               PresetSettings::Outcome::written);
    EXPECT_EQ (favouritesOnDisk (settingsFile()), "FACTORY/ASTRAL\nFACTORY/HIGH\nFACTORY/CLICKY\n");
    EXPECT_FALSE (setAside[0].exists());
}

// The reader takes a file of at most 1 MiB whose body unpacks to at most 16 MiB: a write that would
// make a longer one is not made, and the star stays to be written.
TEST_F (SettingsFileTest, NothingIsWrittenThatTheReaderWouldRefuse)
{
    // 1,048,576 bytes for the file and 16,777,216 for the unpacked body.
    constexpr juce::int64 fileLimit = 1 << 20, unpackedLimit = 16 << 20;
    const auto write = [this] (const juce::String& favourites)
    {
        // Replaces the value with the given text whatever the file held.
        return PresetSettings::update (settingsFile(), "favorites", [&] (const juce::String&) { return favourites; });
    };

    // A body of one line again and again packs to almost nothing: the unpacked limit comes first.
    // The body is the count, "favorites" and the text, each text with its zero byte.
    const auto bodyOf = [] (juce::int64 size)
    {
        // 4 bytes for the count, 10 for "favorites" and its zero byte, 1 for the text's zero byte:
        // a size of 16,777,216 leaves 16,777,201 bytes, which is 1,677,720 lines of 10 bytes and
        // one "X".
        const auto lineBytes = size - 4 - 10 - 1;
        return juce::String::repeatedString ("USER/SAME\n", static_cast<int> (lineBytes / 10))
               + juce::String::repeatedString ("X", static_cast<int> (lineBytes % 10));
    };

    {
        SCOPED_TRACE ("unpacked");
        ASSERT_EQ (write (bodyOf (unpackedLimit)), PresetSettings::Outcome::written);
        EXPECT_EQ (PresetSettings::readShared (settingsFile())->found, PresetSettings::Found::settings);
        juce::MemoryBlock before;
        ASSERT_TRUE (settingsFile().loadFileAsData (before));

        // One byte over the unpacked limit is refused and the file is left byte for byte as it
        // was.
        EXPECT_EQ (write (bodyOf (unpackedLimit + 1)), PresetSettings::Outcome::tooLong);
        juce::MemoryBlock after;
        ASSERT_TRUE (settingsFile().loadFileAsData (after));
        EXPECT_EQ (after, before);
    }

    // Names that pack to little: the file's limit comes first. Texts a few kilobytes apart, from
    // one well inside the limit to one well beyond it.
    {
        SCOPED_TRACE ("packed");
        // A fixed seed, so the same names are made on every run.
        juce::Random random (1);
        std::string names;
        const auto addLines = [&] (int count)
        {
            for (int line = 0; line < count; ++line)
            {
                names += "USER/";
                for (int c = 0; c < 40; ++c)
                    names += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random.nextInt (36)];
                names += "\n";
            }
        };

        // 33,000 lines are about 1.5 MB unpacked, far below 16 MiB, so the file limit decides;
        // each step then adds 200 lines, 9,200 bytes.
        addLines (33000);
        juce::int64 largestWritten = 0;
        int refused = 0;

        for (int step = 0; step < 20; ++step, addLines (200))
        {
            juce::MemoryBlock before;
            settingsFile().loadFileAsData (before);
            const auto outcome = write (names);

            juce::MemoryBlock after;
            ASSERT_TRUE (settingsFile().loadFileAsData (after));
            if (outcome == PresetSettings::Outcome::written)
            {
                // A written file stays within the file limit and reads back whole.
                EXPECT_LE (static_cast<juce::int64> (after.getSize()), fileLimit);
                EXPECT_EQ (PresetSettings::readShared (settingsFile())->values["favorites"], juce::String (names)) << "the reader refuses what was written";
                largestWritten = static_cast<juce::int64> (after.getSize());
            }
            else
            {
                EXPECT_EQ (outcome, PresetSettings::Outcome::tooLong);
                EXPECT_EQ (after, before);
                ++refused;
            }
        }

        // The largest file written came within 16 KiB of the limit, so refusals did not start well
        // inside it.
        EXPECT_GT (largestWritten, fileLimit - 16 * 1024) << "refused well inside the limit";
        EXPECT_GT (refused, 0) << "the texts never reached the limit";
        RecordProperty ("largestWritten", static_cast<int> (largestWritten));
    }

    // A star whose write would pass the limit stays to be written, and is written once there is
    // room.
    ASSERT_EQ (write (bodyOf (unpackedLimit - 5)), PresetSettings::Outcome::written);
    FlangerProcessor processor;
    presetNamed (processor, "HIGH", false)->setFavourite (true);
    processor.saveFavourites();
    // Only 5 bytes are left below the unpacked limit, and adding "FACTORY/HIGH\n" takes 13, so the
    // save is refused.
    EXPECT_EQ (processor.lastFavouritesWrite(), PresetSettings::Outcome::tooLong);
    EXPECT_TRUE (processor.presetStore.hasFavouriteChanges());
    EXPECT_TRUE (isFavourite (processor, "HIGH"));

    // Another writer shortens the value, leaving room for the held change.
    ASSERT_EQ (write ("FACTORY/ASTRAL\n"), PresetSettings::Outcome::written);
    processor.saveFavourites();
    EXPECT_FALSE (processor.presetStore.hasFavouriteChanges());
    // The held change is merged with what is now on disk rather than with the refused text.
    EXPECT_EQ (favouritesOnDisk (settingsFile()), "FACTORY/ASTRAL\nFACTORY/HIGH\n");
}
