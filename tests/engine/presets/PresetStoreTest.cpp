#include "PresetTestSupport.h"

#include "engine/presets/PresetSettings.h"

#include <set>

namespace
{
    class PresetStoreTest : public TemporaryHome
    {
    protected:
        void writeSettings (const juce::String& favourites) { writeFavouritesOnDisk (settingsFile(), favourites); }
        juce::String readSettings() const { return favouritesOnDisk (settingsFile()); }
    };
}

TEST_F (PresetStoreTest, FactoryPresetsAndGroupsInSortedOrder)
{
    FlangerProcessor processor;

    EXPECT_EQ (namesOf (processor.filteredPresets()), factoryPresetNames);

    std::vector<juce::String> groups;
    for (auto& group : processor.groups)
        groups.push_back (group->name);
    EXPECT_EQ (groups, (std::vector<juce::String> { "ALL", "USER", "FAVOURITES", "FACTORY" }));

    EXPECT_EQ (processor.userGroup->displayName, "User Presets");

    auto* preset = presetNamed (processor, "DEFAULT", false);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->groups, (std::vector<juce::String> { "ALL" }));
    EXPECT_EQ (preset->group->name, "ALL");
    EXPECT_TRUE (preset->state.isEquivalentTo (processor.defaultState));

    // Every factory preset reads its full set of values and is a distinct sound.
    for (auto& p : processor.presets)
    {
        EXPECT_EQ (p->state.getNumChildren(), 27) << p->name;
        EXPECT_TRUE (p->categories.empty()) << p->name;
        for (auto& other : processor.presets)
            if (other != p)
                EXPECT_FALSE (other->state.isEquivalentTo (p->state)) << p->name << " / " << other->name;
    }

    // Nothing was put loose in the home folder.
    EXPECT_FALSE (home.getChildFile ("KOVRIN").exists());
}

TEST_F (PresetStoreTest, FiltersByGroupCategoryAndName)
{
    writeFile (userFolder().getChildFile ("Bass One.fgprs"), presetDocument ({ { "DryWet", "10" } }, { "bass" }));
    writeFile (userFolder().getChildFile ("Lead Two.fgprs"), presetDocument ({ { "DryWet", "20" } }, { "lead", "bass" }));
    writeFile (userFolder().getChildFile ("Plain.fgprs"), presetDocument ({ { "DryWet", "30" } }));

    FlangerProcessor processor;
    PresetGroup* user = processor.userGroup;
    PresetGroup* factory = processor.groups.back().get();

    const struct
    {
        PresetGroup* group;
        std::vector<juce::String> categories;
        const char* search;
        std::vector<juce::String> expected;
    } cases[] = {
        { user, {}, "", { "BASS ONE", "LEAD TWO", "PLAIN" } },
        { user, { "lead" }, "", { "LEAD TWO" } },
        { user, { "drums", "bass" }, "", { "BASS ONE", "LEAD TWO" } },
        { user, { "" }, "", {} },
        { nullptr, {}, "bAr", { "4BARS" } },
        { factory, {}, "cl", { "CLICKY", "WIDTH & CLARITY" } },
        { user, {}, "two", { "LEAD TWO" } },
    };

    for (const auto& c : cases)
    {
        processor.selectedGroup = c.group;
        processor.categoryFilter = c.categories;
        processor.searchText = c.search;
        EXPECT_EQ (namesOf (processor.filteredPresets()), c.expected) << c.search;
    }

    processor.selectedGroup = nullptr;
    processor.categoryFilter.clear();
    processor.searchText.clear();
    EXPECT_EQ (processor.filteredPresets().size(), processor.presets.size());
}

TEST_F (PresetStoreTest, LoadingAndSelecting)
{
    FlangerProcessor processor;

    processor.selectedGroup = processor.userGroup;
    EXPECT_TRUE (processor.filteredPresets().empty());
    EXPECT_EQ (processor.currentPresetIndex, -1);
    EXPECT_FALSE (processor.loadPreset (0, true));
    processor.selectedGroup = nullptr;

    EXPECT_FALSE (processor.loadPreset (-1, false));
    EXPECT_FALSE (processor.loadPreset (1000, false));

    // A new instance already holds "4bars"; another preset first, so selecting loads it again.
    EXPECT_TRUE (processor.selectPresetByName ("Heavy", true));
    EXPECT_TRUE (processor.selectPresetByName ("4bars", true));
    EXPECT_EQ (processor.currentPreset->name, "4BARS");
    EXPECT_EQ (processor.currentPresetIndex, 0);
    EXPECT_EQ (valueOf (processor, "LFOSyncRateB"), 9.0f);

    // Choosing the current preset again keeps the user's edits.
    setValue (processor, "DryWet", 12.0f);
    EXPECT_FALSE (processor.loadPreset (0, true));
    EXPECT_NEAR (valueOf (processor, "DryWet"), 12.0f, 1.0e-4f);

    EXPECT_TRUE (processor.loadPreset (1, true));
    EXPECT_EQ (processor.currentPreset->name, "ASTRAL");
    EXPECT_EQ (processor.currentPresetIndex, 1);

    EXPECT_FALSE (processor.selectPresetByName ("nothing like this", true));
    EXPECT_EQ (processor.currentPreset->name, "ASTRAL");
}

TEST_F (PresetStoreTest, LoadingTellsTheHostOnlyOfTheParametersThatChange)
{
    FlangerProcessor processor;
    ASSERT_EQ (processor.currentPreset->name, "4BARS");

    // The parameters the processor reports to its host, as a DAW hears them.
    struct Reports : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::set<int> changed;
    } reports;
    processor.addListener (&reports);

    const auto heldValues = [&processor]
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    };

    // A user's copy of the current preset with its file's texts, several of them off the grid
    // (2.971107006072998 ms for 2.97): loading it changes nothing.
    std::vector<std::pair<juce::String, juce::String>> copy;
    for (const auto& child : presetNamed (processor, "4BARS", false)->state)
        copy.emplace_back (child.getProperty ("id").toString(), child.getProperty ("value").toString());
    writeFile (userFolder().getChildFile ("4bars again.fgprs"), presetDocument (copy));
    processor.loadUserPresets();

    const auto before = heldValues();
    ASSERT_TRUE (processor.selectPresetByName ("4bars again", true));
    ASSERT_EQ (processor.currentPreset->name, "4BARS AGAIN");
    EXPECT_EQ (heldValues(), before);
    EXPECT_TRUE (reports.changed.empty()) << reports.changed.size() << " parameters reported";

    // From preset to preset: exactly the parameters whose values change.
    for (int index = 0; index < static_cast<int> (processor.presets.size()); ++index)
    {
        const auto previous = heldValues();
        reports.changed.clear();
        if (! processor.loadPreset (index, false))
            continue;

        SCOPED_TRACE (processor.currentPreset->name);
        const auto now = heldValues();
        std::set<int> changed;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != previous[i])
                changed.insert (static_cast<int> (i));

        EXPECT_EQ (reports.changed, changed);
    }

    processor.removeListener (&reports);
}

TEST_F (PresetStoreTest, ScansTheUserFolder)
{
    // No KOVRIN folder yet: the scan creates both folders and finds nothing.
    {
        FlangerProcessor processor;
        EXPECT_TRUE (userFolder().isDirectory());
        EXPECT_EQ (processor.presets.size(), 27u);
    }

    writeFile (userFolder().getChildFile ("My Take.fgprs"), presetDocument ({ { "Width", "0.5" } }));
    writeFile (userFolder().getChildFile ("4bars.fgprs"), presetDocument ({ { "Width", "-0.5" } }));
    writeFile (userFolder().getChildFile ("old.fgprs.bak"), presetDocument ({}));
    writeFile (userFolder().getChildFile ("notes.txt"), presetDocument ({}));
    writeFile (userFolder().getChildFile ("broken.fgprs"), "not a preset <<<");
    writeFile (userFolder().getChildFile (".hidden.fgprs"), presetDocument ({}));
    ASSERT_TRUE (userFolder().getChildFile ("folder.fgprs").createDirectory().wasOk());
    writeFile (userFolder().getChildFile ("folder.fgprs/inner.fgprs"), presetDocument ({}));

    FlangerProcessor processor;
    processor.loadUserPresets();
    processor.loadUserPresets();

    std::vector<juce::String> users;
    for (auto& preset : processor.presets)
        if (preset->isUser)
            users.push_back (preset->name);

    EXPECT_EQ (users, (std::vector<juce::String> { ".HIDDEN", "4BARS", "MY TAKE", "OLD.FGP" }));

    auto* mine = presetNamed (processor, "MY TAKE", true);
    ASSERT_NE (mine, nullptr);
    EXPECT_EQ (mine->groups, (std::vector<juce::String> { "ALL", "USER" }));
    ASSERT_TRUE (processor.selectUserPresetFile (mine->sourceFile, true));
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("Width")->load(), 0.5f);
}

TEST_F (PresetStoreTest, UserPresetFilesResolveToTheFileTheyWereReadFrom)
{
    writeFile (userFolder().getChildFile ("My Take.fgprs"), presetDocument ({}));
    FlangerProcessor processor;

    EXPECT_EQ (processor.userPresetFile ("MY TAKE"), userFolder().getChildFile ("My Take.fgprs"));
    EXPECT_EQ (processor.userPresetFile ("New One"), userFolder().getChildFile ("New One.fgprs"));
    EXPECT_EQ (processor.userPresetFile ("4BARS"), userFolder().getChildFile ("4BARS.fgprs")) << "factory presets have no file";
}

TEST_F (PresetStoreTest, AccentedNamesAreUpperCasedMatchedAndSearchedAlikeInEveryLocale)
{
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    const auto cafe = userFolder().getChildFile (utf8 ("Caf\xc3\xa9.fgprs"));
    writeFile (cafe, presetDocument ({}));
    writeFile (userFolder().getChildFile (utf8 ("\xd1\x91\xd0\xbb\xd0\xba\xd0\xb0.fgprs")), presetDocument ({})); // ёлка

    for (const auto& locale : { std::vector<const char*> { "C" }, std::vector<const char*> { "C.UTF-8", "C.utf8", "en_US.UTF-8" } })
    {
        const ScopedLocale scoped (LC_CTYPE, locale);
        if (! scoped.applied())
            GTEST_SKIP() << "no UTF-8 locale installed";

        SCOPED_TRACE (std::setlocale (LC_CTYPE, nullptr));

        // Marked by a version that upper-cased with the C library in the "C" locale: CAFé.
        writeSettings (utf8 ("USER/CAF\xc3\xa9\n"));

        FlangerProcessor processor;
        auto* preset = presetNamed (processor, utf8 ("CAF\xc3\x89"), true);
        ASSERT_NE (preset, nullptr);
        EXPECT_NE (presetNamed (processor, utf8 ("\xd0\x81\xd0\x9b\xd0\x9a\xd0\x90"), true), nullptr); // ЁЛКА
        EXPECT_TRUE (preset->favourite);

        EXPECT_EQ (processor.userPresetFile (utf8 ("caf\xc3\xa9")), cafe);
        EXPECT_TRUE (processor.selectPresetByName (utf8 ("caf\xc3\xa9"), false));
        EXPECT_EQ (processor.currentPreset, preset);

        for (const auto* search : { "\xc3\xa9", "\xc3\x89", "F\xc3\xa9" }) // é, É, Fé
        {
            processor.searchText = utf8 (search);
            EXPECT_EQ (processor.filteredPresets(), std::vector<Preset*> { preset }) << search;
        }
    }

    EXPECT_EQ (readSettings(), utf8 ("USER/CAF\xc3\xa9\n")) << "an instance that changed no mark leaves the line as it is";
}

TEST_F (PresetStoreTest, RescanKeepsTheFavouriteMarksOfRemainingUserPresets)
{
    writeFile (userFolder().getChildFile ("Keep.fgprs"), presetDocument ({}));
    writeFile (userFolder().getChildFile ("Drop.fgprs"), presetDocument ({}));
    FlangerProcessor processor;

    presetNamed (processor, "KEEP", true)->setFavourite (true);
    presetNamed (processor, "DROP", true)->setFavourite (true);
    processor.currentPreset = presetNamed (processor, "DROP", true);

    ASSERT_TRUE (userFolder().getChildFile ("Drop.fgprs").deleteFile());
    processor.loadUserPresets();

    EXPECT_EQ (processor.currentPreset, nullptr);
    EXPECT_TRUE (stateText (processor).contains ("PresetName=\"Default\"")) << "a state without a current preset";
    auto* kept = presetNamed (processor, "KEEP", true);
    ASSERT_NE (kept, nullptr);
    EXPECT_TRUE (kept->favourite);
    EXPECT_EQ (kept->groups, (std::vector<juce::String> { "ALL", "USER", "FAVOURITES" }));
    EXPECT_EQ (presetNamed (processor, "DROP", true), nullptr);
}

TEST_F (PresetStoreTest, FavouriteMarks)
{
    FlangerProcessor processor;
    auto* preset = presetNamed (processor, "CLICKY", false);

    preset->setFavourite (true);
    preset->setFavourite (true);
    preset->setFavourite (false);
    EXPECT_FALSE (preset->favourite);
    EXPECT_EQ (preset->groups, (std::vector<juce::String> { "ALL", "FACTORY" }));

    processor.selectedGroup = processor.groups[2].get();
    EXPECT_TRUE (processor.filteredPresets().empty());
    presetNamed (processor, "DEFAULT", false)->setFavourite (true);
    EXPECT_EQ (namesOf (processor.filteredPresets()), (std::vector<juce::String> { "DEFAULT" }));
}

TEST_F (PresetStoreTest, FavouritesAreWrittenToTheSettingsFileAndReadBack)
{
    writeFile (userFolder().getChildFile ("My Take.fgprs"), presetDocument ({}));
    writeFile (userFolder().getChildFile ("4bars.fgprs"), presetDocument ({}));
    writeFile (userFolder().getChildFile ("a&b.fgprs"), presetDocument ({}));

    {
        FlangerProcessor processor;
        presetNamed (processor, "4BARS", false)->setFavourite (true);
        presetNamed (processor, "MY TAKE", true)->setFavourite (true);
        presetNamed (processor, "DEFAULT", false)->setFavourite (true);
    }

    ASSERT_TRUE (settingsFile().existsAsFile());
    {
        juce::PropertiesFile file (settingsFile(), PresetSettings::options ("KOVRIN Flanger"));
        EXPECT_EQ (file.getValue ("favorites"), "FACTORY/4BARS\nALL/DEFAULT\nUSER/MY TAKE\n");

        // Lines for presets that are gone, of another shape, or in another order are skipped.
        file.setValue ("favorites", "USER/GONE\nUSER/4BARS\nFACTORY/CLICKY/X\n\"FACTORY/HIGH\"\nFACTORY/ASTRAL");
        file.saveIfNeeded();
    }

    FlangerProcessor processor;
    processor.filteredPresets(); // the list brings the user presets in
    std::vector<juce::String> marked;
    for (auto& preset : processor.presets)
        if (preset->favourite)
            marked.push_back (preset->group->name + "/" + preset->name);

    EXPECT_EQ (marked, (std::vector<juce::String> { "USER/4BARS", "FACTORY/ASTRAL" }));
}

TEST_F (PresetStoreTest, FavouritesOfAbsentPresetsAreKeptInPlaceAndComeBackWithTheirPresets)
{
    writeSettings ("FACTORY/4BARS\nUSER/AWAY\nFACTORY/CLICKY\nUSER/ZED\n");

    // Two instances while the user presets AWAY and ZED are missing (a drive not mounted, say).
    for (int instance = 0; instance < 2; ++instance)
    {
        FlangerProcessor processor;
        EXPECT_TRUE (presetNamed (processor, "CLICKY", false)->favourite);
        presetNamed (processor, "ASTRAL", false)->setFavourite (true);
    }

    EXPECT_EQ (readSettings(), "FACTORY/4BARS\nFACTORY/ASTRAL\nUSER/AWAY\nFACTORY/CLICKY\nUSER/ZED\n")
        << "absent favourites carried over unchanged, each in its name's place";

    // AWAY comes back while an instance is open, found by a rescan; ZED with the next instance.
    {
        FlangerProcessor processor;
        writeFile (userFolder().getChildFile ("Away.fgprs"), presetDocument ({}));
        processor.loadUserPresets();

        auto* away = presetNamed (processor, "AWAY", true);
        ASSERT_NE (away, nullptr);
        EXPECT_TRUE (away->favourite);
        EXPECT_EQ (away->groups, (std::vector<juce::String> { "ALL", "USER", "FAVOURITES" }));
    }

    writeFile (userFolder().getChildFile ("Zed.fgprs"), presetDocument ({}));
    {
        FlangerProcessor processor;
        EXPECT_TRUE (presetNamed (processor, "ZED", true)->favourite);

        // A favourite the user takes back is gone for good, present or not.
        presetNamed (processor, "AWAY", true)->setFavourite (false);
        ASSERT_TRUE (userFolder().getChildFile ("Zed.fgprs").deleteFile());
        processor.loadUserPresets();
    }

    EXPECT_EQ (readSettings(), "FACTORY/4BARS\nFACTORY/ASTRAL\nFACTORY/CLICKY\nUSER/ZED\n");
}

// Lines and presets meet as names do, whatever case a line was written in: by another version
// (CAFé for CAFÉ), or by hand.
TEST_F (PresetStoreTest, AFavouriteLineInAnotherCaseMarksItsPresetAndGoesWithItsUnmark)
{
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    writeFile (userFolder().getChildFile (utf8 ("Caf\xc3\xa9.fgprs")), presetDocument ({}));
    writeSettings (utf8 ("USER/CAF\xc3\xa9\nfactory/astral\nUSER/CAF\xc3\x89\nuser/Away\n"));

    FlangerProcessor processor;
    auto* cafe = presetNamed (processor, utf8 ("CAF\xc3\x89"), true);
    ASSERT_NE (cafe, nullptr);
    EXPECT_TRUE (cafe->favourite);
    EXPECT_TRUE (presetNamed (processor, "ASTRAL", false)->favourite);

    // A preset not here comes back marked with its file.
    writeFile (userFolder().getChildFile ("AWAY.fgprs"), presetDocument ({}));
    processor.loadUserPresets();
    EXPECT_TRUE (presetNamed (processor, "AWAY", true)->favourite);

    processor.presetStore.setFavourite (*presetNamed (processor, utf8 ("CAF\xc3\x89"), true), false);
    processor.saveFavourites();
    EXPECT_EQ (readSettings(), "factory/astral\nuser/Away\n") << "both of its lines go, the others stay as written";
}

// A line marks exactly the presets whose group and name it names once both are upper-cased as
// preset names are, in any script and whichever case it was written in; its preset's unmark takes
// it out again.
TEST_F (PresetStoreTest, AFavouriteLineMarksThePresetsItNamesInAnyScriptAndCase)
{
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    for (const auto* file : { "Caf\xc3\xa9", "CAFE", "\xd1\x91\xd0\xbb\xd0\xba\xd0\xb0", "Stra\xc3\x9f" "e", "STRASSE",
                              "\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1", "\xc7\x85" "emal", // Café, ёлка, Straße, σοφία, ǅemal
                              "A Long Name For A Jazz Sweep" }) // lines read eight bytes at a time
        writeFile (userFolder().getChildFile (utf8 (file) + ".fgprs"), presetDocument ({}));

    const struct
    {
        const char* line;
        std::vector<const char*> marks; // the presets marked, as "GROUP/NAME"
    } cases[] = {
        { "USER/CAF\xc3\x89", { "USER/CAF\xc3\x89" } },
        { "USER/CAF\xc3\xa9", { "USER/CAF\xc3\x89" } },             // CAFé, upper-cased by the C library in the "C" locale
        { "user/caf\xc3\xa9", { "USER/CAF\xc3\x89" } },             // an ASCII group and an accented name
        { "USER/CAFE", { "USER/CAFE" } },                              // no accent: another preset
        { "User/Cafe", { "USER/CAFE" } },
        { "USER/\xd1\x91\xd0\xbb\xd0\xba\xd0\xb0", { "USER/\xd0\x81\xd0\x9b\xd0\x9a\xd0\x90" } }, // ёлка: ЁЛКА
        { "USER/stra\xc3\x9f" "e", { "USER/STRA\xc3\x9f" "E" } },   // ß stays ß
        { "USER/STRASSE", { "USER/STRASSE" } },
        { "USER/\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1", { "USER/\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91" } }, // ΣΟΦΊΑ
        { "USER/\xcf\x82\xce\xbf\xcf\x86\xce\xaf\xce\xb1", { "USER/\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91" } }, // a final sigma
        { "USER/\xc7\x86" "EMAL", { "USER/\xc7\x84" "EMAL" } },     // the small digraph: the capital one
        { "factory/astral", { "FACTORY/ASTRAL" } },
        { "FACTORY/CAF\xc3\x89", {} },                               // a user preset's name in another group
        { "\"USER/CAF\xc3\x89\"", {} },                              // the "/" is quoted: no preset
        { "USER/CAF\xc3\x89/", {} },                                  // two separators: no preset
        { "USER/CAF\xc3\x89 ", {} },                                  // a space is part of the name
        { "USER/A LONG NAME FOR A JAZZ SWEEP", { "USER/A LONG NAME FOR A JAZZ SWEEP" } },
        { "USER/a LONG NAME FOR A JAZZ SWEEP", { "USER/A LONG NAME FOR A JAZZ SWEEP" } }, // the first letter
        { "USER/A LONG NAMe FOR A JAZZ SWEEP", { "USER/A LONG NAME FOR A JAZZ SWEEP" } }, // within eight bytes
        { "USER/A LONG NAME FOR A JAzZ SWEEP", { "USER/A LONG NAME FOR A JAZZ SWEEP" } }, // z, the last small letter
        { "USER/A LONG NAME FOR A JAZZ SWEEp", { "USER/A LONG NAME FOR A JAZZ SWEEP" } }, // in the last few bytes
        { "USER/A LONG NAME FOR A JAZZ SWEEP`", {} },                                     // ` and { are no letters
        { "USER/A LONG NAME FOR A JAZZ SWEEP{", {} },
        { "USER/A LONG NAME FOR A JAZZ SWEE\"P\"", {} },                                 // a quoted part
    };

    FlangerProcessor processor;
    processor.loadUserPresets();
    auto& store = processor.presetStore;

    for (const auto& c : cases)
    {
        const auto text = utf8 (c.line) + "\n";
        SCOPED_TRACE (text);
        store.applyFavouritesText (text);

        std::vector<juce::String> marked, expected;
        for (const auto& preset : processor.presets)
            if (preset->favourite)
                marked.push_back (preset->group->name + "/" + preset->name);
        for (const auto* mark : c.marks)
            expected.push_back (utf8 (mark));
        EXPECT_EQ (marked, expected);

        for (const auto& preset : processor.presets)
            if (preset->favourite)
                store.setFavourite (*preset, false);
        EXPECT_EQ (store.withFavouriteChanges (text), c.marks.empty() ? text : juce::String()) << "the unmark leaves its line";
    }
}

// A new mark goes before the first line of a preset not here whose name, as the line writes it,
// sorts after its own, however the line writes its group: a group whose upper case is shorter or
// longer in bytes places the line by its name all the same.
TEST_F (PresetStoreTest, ANewMarkIsPlacedByNameAmongTheLinesOfPresetsNotHere)
{
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    writeFile (userFolder().getChildFile ("Cafe.fgprs"), presetDocument ({}));

    const struct
    {
        const char* text;
        const char* merged;
    } cases[] = {
        { "USER/ZZZ\n", "USER/CAFE\nUSER/ZZZ\n" },
        { "USER/ABC\n", "USER/ABC\nUSER/CAFE\n" },
        { "user/zzz\n", "USER/CAFE\nuser/zzz\n" },
        { "u\xc5\xbf" "er/zzz\n", "USER/CAFE\nu\xc5\xbf" "er/zzz\n" },           // long s: one byte shorter upper-cased
        { "USER/ABC\nu\xc5\xbf" "er/abc\n", "USER/ABC\nUSER/CAFE\nu\xc5\xbf" "er/abc\n" }, // "abc" sorts after "CAFE" byte for byte
        { "\xc4\xb1/ZZZ\n", "USER/CAFE\n\xc4\xb1/ZZZ\n" },                     // dotless i, in another group
    };

    FlangerProcessor processor;
    processor.loadUserPresets();
    auto& store = processor.presetStore;
    auto* cafe = presetNamed (processor, "CAFE", true);
    ASSERT_NE (cafe, nullptr);

    for (const auto& c : cases)
    {
        const auto text = utf8 (c.text);
        SCOPED_TRACE (text);
        store.applyFavouritesText (text);
        store.setFavourite (*cafe, true);
        EXPECT_EQ (store.withFavouriteChanges (text), utf8 (c.merged));
        store.setFavourite (*cafe, false);
    }
}

TEST_F (PresetStoreTest, UnusableSettingsFilesAreKeptAsBackupsBeforeANewOneIsWritten)
{
    // A file JUCE would write, cut short: its favourites would be read in part and the rest lost.
    juce::MemoryBlock complete;
    {
        writeSettings ("FACTORY/4BARS\nFACTORY/ASTRAL\nFACTORY/CLICKY\nFACTORY/HIGH\n" + juce::String::repeatedString ("USER/X\n", 400));
        settingsFile().loadFileAsData (complete);
        ASSERT_TRUE (settingsFile().deleteFile());
    }

    const struct { const char* what; juce::MemoryBlock content; } cases[] = {
        { "garbage", juce::MemoryBlock ("\x01\x02garbage", 9) },
        { "deep xml", juce::MemoryBlock (juce::String::repeatedString ("<a>", 10000).toRawUTF8(), 30000) },
        { "empty", juce::MemoryBlock() },
        { "hand-edited text", juce::MemoryBlock ("favorites = FACTORY/4BARS\n", 26) },
        { "truncated compressed data", juce::MemoryBlock (complete.getData(), complete.getSize() / 2) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
        {
            juce::FileOutputStream out (settingsFile());
            ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
            out.write (c.content.getData(), c.content.getSize());
        }
        ASSERT_TRUE (settingsFile().existsAsFile());

        {
            FlangerProcessor processor;
            for (auto& preset : processor.presets)
                EXPECT_FALSE (preset->favourite);

            presetNamed (processor, "HIGH", false)->setFavourite (true);
        }

        const auto backup = settingsFile().getSiblingFile ("KOVRIN Flanger.settings.bak");
        juce::MemoryBlock kept;
        ASSERT_TRUE (backup.loadFileAsData (kept));
        EXPECT_EQ (kept, c.content) << "the unusable file is kept as it was";
        EXPECT_EQ (readSettings(), "FACTORY/HIGH\n") << "and a new one written";

        ASSERT_TRUE (backup.deleteFile());
    }

    // An earlier backup is never overwritten.
    const auto first = settingsFile().getSiblingFile ("KOVRIN Flanger.settings.bak");
    ASSERT_TRUE (first.replaceWithText ("earlier"));
    ASSERT_TRUE (settingsFile().replaceWithText ("not settings"));
    {
        FlangerProcessor processor;
        presetNamed (processor, "HIGH", false)->setFavourite (true);
    }
    EXPECT_EQ (first.loadFileAsString(), "earlier");
    EXPECT_FALSE (settingsFile().getSiblingFile ("KOVRIN Flanger.settings(3).bak").exists());
    EXPECT_EQ (settingsFile().getSiblingFile ("KOVRIN Flanger.settings(2).bak").loadFileAsString(), "not settings");
}
