/*
 * Tests how a typed name becomes a user preset file name, the check that a file lies directly in
 * the preset folder, and the writes and deletes of preset files with the messages their failures
 * give. The later tests run the same rules through the processor: paths outside its user folder
 * are refused, a write makes the folders it needs, a deleted favourite stays forgotten, and a user
 * preset is found by its exact file rather than by its name. Each test runs in the temporary home
 * of TemporaryHome.
 */
#include "FilePermissions.h"
#include "PresetTestSupport.h"

#include "engine/presets/UserPresetFiles.h"

#include <algorithm>
#include <filesystem>

namespace
{
    class UserPresetFilesTest : public TemporaryHome
    {
    protected:
        // The folder the file-level tests use; the processor tests use userFolder() instead.
        juce::File folder() const { return home.getChildFile ("presets"); }

        // Sorted, so a comparison with a fixed list does not hang on the order in which entries
        // are listed; only direct children are listed, which is where a leftover temporary file
        // would lie.
        std::vector<juce::String> folderContents() const
        {
            std::vector<juce::String> names;
            for (const auto& file : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.push_back (file.getFileName());
            std::sort (names.begin(), names.end());
            return names;
        }
    };
}

TEST_F (UserPresetFilesTest, NamesBecomeFilesOnlyAsOneLegalFileName)
{
    // The length limit counts UTF-8 bytes, not letters: 249 x pass and 250 fail, and so do 125
    // copies of a two-byte é. The device check takes the part before the first dot with trailing
    // spaces dropped ("Nul .take" gives "Nul"), in any case, and names only exact stems, so
    // CONSOLE and COM10 pass. Dots elsewhere, as in ".hidden" or "Wait.. what", are allowed; only
    // "." and ".." alone are refused.
    const struct
    {
        juce::String name;
        const char* refusal; // empty when the name is accepted
    } cases[] = {
        { "My Take", "" },
        { "4bars", "" },
        { juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x98\x85"), "" },
        { "Wait.. what", "" },
        { ".hidden", "" },
        { "CONSOLE", "" },
        { "COM10", "" },
        { juce::String::repeatedString ("x", 249), "" },
        { "", "a preset needs a name" },
        { "   ", "a preset needs a name" },
        { "../../x", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "..\\..\\x", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "/etc/passwd", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "sub/x", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "C:x", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "C:\\x", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "What?", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "a*b", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "<x>", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "x|y", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "\"x\"", "a preset name cannot hold any of / \\ : * ? \" < > |" },
        { "x\ty", "a preset name cannot hold control characters" },
        { "x\ny", "a preset name cannot hold control characters" },
        { juce::String::charToString (0x7f), "a preset name cannot hold control characters" },
        { "..", "\"..\" cannot be a preset name" },
        { ".", "\".\" cannot be a preset name" },
        { "CON", "\"CON\" is reserved for devices on Windows" },
        { "con", "\"con\" is reserved for devices on Windows" },
        { "Nul .take", "\"Nul\" is reserved for devices on Windows" },
        { "COM1", "\"COM1\" is reserved for devices on Windows" },
        { "lpt9", "\"lpt9\" is reserved for devices on Windows" },
        { "AUX.x", "\"AUX\" is reserved for devices on Windows" },
        { juce::String::repeatedString ("x", 250), "the name is too long" },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125), "the name is too long" },
    };

    for (const auto& c : cases)
    {
        // The extension is passed apart from the name, since the length limit covers both.
        const auto result = UserPresetFiles::checkName (c.name, "fgprs");
        EXPECT_EQ (result.getErrorMessage(), c.refusal) << c.name.quoted();
        // A name passes exactly when its expected refusal is empty, so the message and the success
        // flag are checked to agree.
        EXPECT_EQ (result.wasOk(), juce::String (c.refusal).isEmpty()) << c.name.quoted();
    }
}

TEST_F (UserPresetFilesTest, OnlyFilesDirectlyInTheFolderPass)
{
    const auto presets = folder();

    // "../presets-elsewhere" names a sibling whose name begins with the folder's own, which a test
    // on the leading text of the path would let through; the folder itself is not inside itself.
    const struct
    {
        juce::File file;
        bool inside;
    } cases[] = {
        { presets.getChildFile ("My Take.fgprs"), true },
        { presets.getChildFile ("../My Take.fgprs"), false },
        { presets.getChildFile ("sub/My Take.fgprs"), false },
        { presets.getChildFile ("../presets-elsewhere/x.fgprs"), false },
        { presets, false },
        { juce::File ("/tmp/x.fgprs"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UserPresetFiles::checkInsideFolder (c.file, presets).wasOk(), c.inside) << c.file.getFullPathName();
}

TEST_F (UserPresetFilesTest, WritesReplaceTheWholeFileThroughATemporaryFileBesideIt)
{
    const auto file = folder().getChildFile ("Take.fgprs");
    ASSERT_TRUE (folder().createDirectory().wasOk());

    // The folder is made first, so this write only has to create the file.
    ASSERT_TRUE (UserPresetFiles::writeAtomically (file, "first", "fgprs").wasOk());
    EXPECT_EQ (file.loadFileAsString(), "first");

    // A second name for the old file's contents: a writer that truncated and rewrote the file in
    // place would change them too, one that renames a new file over it leaves them alone.
    const auto secondName = folder().getChildFile ("link");
    std::filesystem::create_hard_link (file.getFullPathName().toStdString(), secondName.getFullPathName().toStdString());
    ASSERT_EQ (secondName.loadFileAsString(), "first");

    // Longer than the first contents, so a write that kept the old length would show here.
    ASSERT_TRUE (UserPresetFiles::writeAtomically (file, "second, longer", "fgprs").wasOk());
    EXPECT_EQ (file.loadFileAsString(), "second, longer");
    EXPECT_EQ (secondName.loadFileAsString(), "first");

    // No temporary file is left behind.
    EXPECT_EQ (folderContents(), (std::vector<juce::String> { "Take.fgprs", "link" }));
}

TEST_F (UserPresetFilesTest, FailedWritesLeaveTheOldFileAndNoTemporaryFile)
{
    const auto file = folder().getChildFile ("Take.fgprs");
    writeFile (file, "old");
    ASSERT_TRUE (folder().getChildFile ("Blocked.fgprs").createDirectory().wasOk());

    FilePermissionsEnforced enforced;

    {
        // A read-only file blocks both the write and the delete, with the same message.
        ScopedReadOnly readOnly (file);
        EXPECT_EQ (UserPresetFiles::writeAtomically (file, "new", "fgprs").getErrorMessage(), "the file is read-only");
        EXPECT_EQ (UserPresetFiles::deleteFile (file).getErrorMessage(), "the file is read-only");
    }

    {
        // With the folder read-only no temporary file can be made beside the target, so even an
        // existing writable file cannot be replaced, and a new one cannot be made.
        ScopedReadOnly readOnly (folder());
        EXPECT_EQ (UserPresetFiles::writeAtomically (file, "new", "fgprs").getErrorMessage(), "permission denied");
        EXPECT_EQ (UserPresetFiles::writeAtomically (folder().getChildFile ("New.fgprs"), "new", "fgprs").getErrorMessage(),
                   "permission denied");
        EXPECT_EQ (UserPresetFiles::deleteFile (file).getErrorMessage(), "the file could not be deleted");
    }

    // A folder sitting at the target name is refused, not replaced.
    EXPECT_EQ (UserPresetFiles::writeAtomically (folder().getChildFile ("Blocked.fgprs"), "new", "fgprs").getErrorMessage(),
               "a folder of that name is in the way");
    EXPECT_EQ (UserPresetFiles::deleteFile (folder().getChildFile ("Gone.fgprs")).getErrorMessage(), "the file is gone");

    // After every refusal the old contents stand and the folder holds only its two original
    // entries, so no temporary file was left.
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (folderContents(), (std::vector<juce::String> { "Blocked.fgprs", "Take.fgprs" }));
}

TEST_F (UserPresetFilesTest, TheProcessorWritesAndDeletesOnlyInTheUserFolder)
{
    writeFile (home.getChildFile ("Documents/x.fgprs"), "not ours");
    FlangerProcessor processor;

    // Files outside the folder are refused whatever the way the path was made.
    for (const auto& outside : { userFolder().getChildFile ("../../x.fgprs"), home.getChildFile ("Documents/x.fgprs"),
                                 userFolder().getChildFile ("sub/x.fgprs") })
    {
        // The check comes before any folder is made, so the refused "sub" path leaves no "sub"
        // folder behind.
        EXPECT_EQ (processor.writeUserPreset (outside, {}).getErrorMessage(), "the file would lie outside the preset folder");
        EXPECT_FALSE (userFolder().getChildFile ("sub").exists());
    }

    EXPECT_EQ (home.getChildFile ("Documents/x.fgprs").loadFileAsString(), "not ours");

    // The factory presets have no file to delete.
    EXPECT_EQ (processor.deleteUserPreset (*processor.currentPreset).getErrorMessage(), "factory presets cannot be deleted");

    // A write creates the folders it needs; the document is the parser's, in JUCE's default text format.
    userFolder().getParentDirectory().deleteRecursively();
    // The whole user folder's parent was just deleted, so this write must create every folder up
    // to the file.
    setValue (processor, "DryWet", 42.0f);
    const auto file = processor.userPresetFile ("Mine");
    ASSERT_TRUE (processor.writeUserPreset (file, { "bass" }).wasOk());
    const auto text = file.loadFileAsString();
    // The document starts with the XML declaration and a CR LF line end.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<key>DryWet</key>")) << text;
    EXPECT_TRUE (text.contains ("<string>bass</string>")) << text;

    // A favourite deleted is no favourite any more, so a later preset of its name is none either.
    processor.loadUserPresets();
    // The file Mine.fgprs is listed under the upper-case name MINE.
    auto* mine = presetNamed (processor, "MINE", true);
    ASSERT_NE (mine, nullptr);
    mine->setFavourite (true);
    processor.saveFavourites();
    ASSERT_TRUE (favouritesOnDisk (settingsFile()).contains ("USER/MINE"));
    // The favourite line is in the settings file before the delete, so the checks below show the
    // delete dropping it.
    ASSERT_TRUE (processor.deleteUserPreset (*mine).wasOk());
    EXPECT_FALSE (file.exists());
    processor.saveFavourites(); // as the editor does before it rescans
    processor.loadUserPresets();
    // A new file of the deleted preset's name, read on the next rescan.
    writeFile (file, presetDocument ({}));
    processor.loadUserPresets();
    ASSERT_NE (presetNamed (processor, "MINE", true), nullptr);
    EXPECT_FALSE (presetNamed (processor, "MINE", true)->favourite);
    // The later preset is not a favourite, because the save after the delete wrote the favourites
    // without it.
    EXPECT_FALSE (favouritesOnDisk (settingsFile()).contains ("MINE"));
}

TEST_F (UserPresetFilesTest, UserPresetsAreFoundByTheirFileNotTheirName)
{
    // Two files whose names differ only in case, both listed as TAKE; only the file can tell them
    // apart.
    writeFile (userFolder().getChildFile ("take.fgprs"), presetDocument ({ { "DryWet", "11" } }));
    writeFile (userFolder().getChildFile ("Take.fgprs"), presetDocument ({ { "DryWet", "22" } }));
    writeFile (userFolder().getChildFile ("4bars.fgprs"), presetDocument ({ { "DryWet", "33" } }));
    FlangerProcessor processor;

    const struct
    {
        const char* fileName;
        float dryWet;
    } cases[] = { { "Take.fgprs", 22.0f }, { "take.fgprs", 11.0f }, { "4bars.fgprs", 33.0f } };

    for (const auto& c : cases)
    {
        const auto file = userFolder().getChildFile (c.fileName);
        // Selecting by file loads that file's values: Take.fgprs gives 22 and take.fgprs gives 11.
        ASSERT_TRUE (processor.selectUserPresetFile (file, true)) << c.fileName;
        EXPECT_EQ (processor.currentPreset->sourceFile, file);
        EXPECT_TRUE (processor.currentPreset->isUser);
        EXPECT_NEAR (valueOf (processor, "DryWet"), c.dryWet, 1.0e-4f) << c.fileName;
        // The current index points at the current preset in the filtered list.
        EXPECT_EQ (processor.filteredPresets()[static_cast<size_t> (processor.currentPresetIndex)], processor.currentPreset);

        // A name typed in another case writes to the file of exactly that name when there is one.
        EXPECT_EQ (processor.userPresetFile (juce::String (c.fileName).upToFirstOccurrenceOf (".", false, false)), file);
    }

    // A file that does not exist selects nothing.
    EXPECT_FALSE (processor.selectUserPresetFile (userFolder().getChildFile ("missing.fgprs"), true));
    // TAKE matches no file exactly, so it gives a file in the user folder.
    EXPECT_EQ (processor.userPresetFile ("TAKE").getParentDirectory(), userFolder());
}
