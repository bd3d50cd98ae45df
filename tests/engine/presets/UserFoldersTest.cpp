// Where the user's documents and application-data folders are found, from HOME and
// ~/.config/user-dirs.dirs as any bytes may hold them, and what the plug-in does when a home folder
// cannot be named: it plays, without user presets or favourites, and reads or writes no file.

#include "PresetTestSupport.h"

#include "engine/presets/UserFolders.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace
{
    namespace fs = std::filesystem;

    // HOME set to bytes under a temporary folder of the test's own; the previous HOME comes back
    // afterwards (ScopedHome).
    class UserFoldersTest : public TemporaryHome
    {
    protected:
        // Removed here: JUCE's own removal would list names that are not UTF-8.
        void TearDown() override
        {
            fs::remove_all (base());
            TemporaryHome::TearDown();
        }

        // The folder of that name under the test's folder, made, with HOME set to it.
        std::string setHome (const std::string& name)
        {
            const auto path = base() + name;
            fs::create_directories (path);
            ::setenv ("HOME", path.c_str(), 1);
            return path;
        }

        std::string base() const { return home.getFullPathName().toStdString(); }

        static void writeBytes (const std::string& path, const std::string& bytes)
        {
            fs::create_directories (fs::path (path).parent_path());
            std::ofstream (path, std::ios::binary) << bytes;
        }

        static void writeUserDirs (const std::string& homePath, const std::string& bytes)
        {
            writeBytes (homePath + "/.config/user-dirs.dirs", bytes);
        }

        // Every path under the test's folder, as bytes: JUCE's listing would misread some names.
        std::set<std::string> everythingUnderBase() const
        {
            std::set<std::string> paths;
            for (const auto& entry : fs::recursive_directory_iterator (base()))
                paths.insert (entry.path().string());
            return paths;
        }

        // Neither folder can be named, for this reason.
        static void expectNoFolders (const char* why, const std::string& what)
        {
            for (const auto& found : { UserFolders::documents(), UserFolders::applicationData() })
            {
                EXPECT_EQ (found.folder, juce::File()) << what;
                EXPECT_EQ (found.unusable, why) << what;
            }
        }

        static juce::String path (const std::string& utf8) { return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())); }
    };

    // Homes of one kind of stray byte each, after a name JUCE's decoding would run past.
    const std::pair<const char*, std::string> homesNotUtf8[] = {
        { "a lone continuation byte", "/h\x80" + std::string (70, 'B') },
        { "an overlong form", "/h\xC0\xAF" "BBB" },
        { "a five-byte form", "/h\xF8\x88\x80\x80\x80" "BBB" },
        { "a name in Latin-1", "/Jos\xE9" },
        { "a cut sequence", "/h\xE2\x82" "BBB" },
        { "a surrogate", "/h\xED\xA0\x80" "BBB" },
    };
}

TEST_F (UserFoldersTest, AHomeWhoseNameIsNotUtf8NamesNoFolder)
{
    for (const auto& [what, name] : homesNotUtf8)
    {
        const auto homePath = setHome (name);
        fs::create_directories (homePath + "/Documents");
        writeUserDirs (homePath, "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");

        expectNoFolders ("the home folder's name is not UTF-8", what);
    }
}

TEST_F (UserFoldersTest, AHomeThatIsUtf8GivesTheFoldersJuceGives)
{
    const struct
    {
        const char* home;
        const char* documents; // under the test's folder
    } cases[] = {
        { "/plain", "/plain/Documents" },
        { "/Zo\xC3\xAB", "/Zo\xC3\xAB/Documents" },
        { "/Jos\xC3\xA9/", "/Jos\xC3\xA9/Documents" },
        { "/a//b", "/a/b/Documents" },
        { "/a/./b/../c", "/a/c/Documents" },
        { "/\xE2\x82\xAC \xF0\x9F\x8E\xB8", "/\xE2\x82\xAC \xF0\x9F\x8E\xB8/Documents" },
    };

    for (const auto& c : cases)
    {
        ::setenv ("HOME", (base() + c.home).c_str(), 1);

        const auto documents = UserFolders::documents();
        EXPECT_TRUE (documents.unusable.isEmpty()) << c.home;
        EXPECT_EQ (documents.folder.getFullPathName(), path (base() + c.documents)) << c.home;
        EXPECT_EQ (documents.folder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)) << c.home;

        const auto applicationData = UserFolders::applicationData();
        EXPECT_TRUE (applicationData.unusable.isEmpty()) << c.home;
        EXPECT_EQ (applicationData.folder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)) << c.home;
        EXPECT_EQ (applicationData.folder, documents.folder.getSiblingFile (".config")) << c.home;
    }
}

TEST_F (UserFoldersTest, WithoutHomeThePasswordEntrysHomeFolderIsTaken)
{
    ::unsetenv ("HOME");

    const auto documents = UserFolders::documents();
    EXPECT_TRUE (documents.unusable.isEmpty());
    EXPECT_EQ (documents.folder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (UserFolders::applicationData().folder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

// JUCE would take these from the working folder, whose name it does not check, and which a host
// may set to anything.
TEST_F (UserFoldersTest, AHomeThatIsNotAFullPathNamesNoFolder)
{
    for (const char* value : { "", "relative/home", "~", "/../tmp/./x" })
    {
        ::setenv ("HOME", value, 1);
        expectNoFolders ("the home folder is not a full path", value);
    }
}

TEST_F (UserFoldersTest, UserDirsLinesAreReadAsJuceReadsThem)
{
    const struct
    {
        const char* what;
        std::string lines;
        std::vector<std::string> folders; // made under the home folder
        std::string documents;            // under the home folder, or under the test's folder when it starts with '@'
        std::string applicationData;
    } cases[] = {
        { "no file", "", {}, "Documents", ".config" },
        { "the usual file", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
          { "Dokumente" }, "Dokumente", ".config" },
        { "a folder that is not there", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", {}, "Documents", ".config" },
        { "spaces, single quotes", "   XDG_DOCUMENTS_DIR = '$HOME/Docs'  \n", { "Docs" }, "Docs", ".config" },
        { "no quotes, a tilde", "XDG_DOCUMENTS_DIR=~/Docs\n", { "Docs" }, "Docs", ".config" },
        { "a full path", "XDG_DOCUMENTS_DIR=\"@/elsewhere\"\n", {}, "@/elsewhere", ".config" },
        { "the first line that names a folder", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\nXDG_DOCUMENTS_DIR=\"$HOME/Here\"\n",
          { "Here" }, "Here", ".config" },
        { "a name that is not ASCII", "XDG_DOCUMENTS_DIR=\"$HOME/Documents de Zo\xC3\xAB\"\n",
          { "Documents de Zo\xC3\xAB" }, "Documents de Zo\xC3\xAB", ".config" },
        { "a byte-order mark", "\xEF\xBB\xBFXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", { "Docs" }, "Docs", ".config" },
        { "CR LF line ends", "# x\r\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\r\n", { "Docs" }, "Docs", ".config" },
        { "a settings folder", "XDG_CONFIG_HOME=\"$HOME/conf\"\n", { "conf" }, "Documents", "conf" },
    };

    for (const auto& c : cases)
    {
        const auto homePath = setHome (std::string ("/") + c.what);
        fs::create_directories (base() + "/elsewhere");
        for (const auto& folder : c.folders)
            fs::create_directories (homePath + "/" + folder);

        auto lines = c.lines;
        for (size_t at; (at = lines.find ('@')) != std::string::npos;)
            lines.replace (at, 1, base());
        if (! lines.empty())
            writeUserDirs (homePath, lines);

        const auto under = [&] (const std::string& name) { return path (name[0] == '@' ? base() + name.substr (1) : homePath + "/" + name); };

        const auto documents = UserFolders::documents();
        EXPECT_TRUE (documents.unusable.isEmpty()) << c.what;
        EXPECT_EQ (documents.folder.getFullPathName(), under (c.documents)) << c.what;
        EXPECT_EQ (documents.folder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)) << c.what;

        const auto applicationData = UserFolders::applicationData();
        EXPECT_EQ (applicationData.folder.getFullPathName(), under (c.applicationData)) << c.what;
        EXPECT_EQ (applicationData.folder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)) << c.what;
    }
}

// JUCE reads the XDG_CONFIG_HOME line of user-dirs.dirs, never the variable: the settings file stays
// where every earlier version put it.
TEST_F (UserFoldersTest, TheXdgConfigHomeVariableMovesNoFile)
{
    const auto homePath = setHome ("/home");
    fs::create_directories (base() + "/config");

    const char* previous = std::getenv ("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv ("XDG_CONFIG_HOME", (base() + "/config").c_str(), 1);

    const auto applicationData = UserFolders::applicationData();
    const auto juces = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (previous != nullptr)
        ::setenv ("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");

    EXPECT_EQ (applicationData.folder.getFullPathName(), path (homePath + "/.config"));
    EXPECT_EQ (applicationData.folder, juces);
}

TEST_F (UserFoldersTest, AUserDirsFileThatIsNotUtf8NamesNoFolder)
{
    const std::pair<const char*, std::string> cases[] = {
        { "a folder in Latin-1", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente f\xFCr Jos\xE9\"\n" },
        { "a stray byte in a comment", "# \x80\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n" },
        { "another folder's line", "XDG_MUSIC_DIR=\"$HOME/M\xE9lodies\"\n" },
        { "a cut sequence at the end", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n\xE2\x82" },
        { "a UTF-16 file", std::string ("\xFF\xFEX\0D\0G\0", 8) },
    };

    for (const auto& [what, bytes] : cases)
    {
        const auto homePath = setHome ("/home");
        writeUserDirs (homePath, bytes);

        expectNoFolders ("~/.config/user-dirs.dirs is not UTF-8", what);
    }
}

// JUCE would resolve these lines against the working folder; GLib passes them over, and so does
// the lookup.
TEST_F (UserFoldersTest, AUserDirsLineThatIsNotAFullPathIsPassedOver)
{
    for (const char* line : { "XDG_DOCUMENTS_DIR=\"Docs\"\n", "XDG_DOCUMENTS_DIR=\"/../Docs\"\n", "XDG_DOCUMENTS_DIR=\"~root/Docs\"\n" })
    {
        const auto homePath = setHome ("/home");
        fs::create_directories (homePath + "/Docs");
        writeUserDirs (homePath, line);

        EXPECT_EQ (UserFolders::documents().folder.getFullPathName(), path (homePath + "/Documents")) << line;
    }
}

// With the home folder's name not UTF-8, an instance plays and keeps its state, has no user presets
// and no favourites, refuses a save, and touches no file: JUCE would read and write at the name it
// made of those bytes (a cut sequence takes the next letter: a preset GOOD would list as "OOD").
TEST_F (UserFoldersTest, WithAHomeThatIsNotUtf8AnInstancePlaysAndReadsOrWritesNoFile)
{
    for (const auto& [what, name] : homesNotUtf8)
    {
        const auto homePath = setHome (name);
        writeBytes (homePath + "/Documents/KOVRIN/KOVRIN Flanger/GOOD.fgprs", presetDocument ({ { "DryWet", "33" } }).toStdString());
        writeBytes (homePath + "/.config/KOVRIN/KOVRIN Flanger/KOVRIN Flanger.settings", "not read");
        const auto before = everythingUnderBase();

        {
            FlangerProcessor processor;
            processor.prepareToPlay (44100.0, 512);

            EXPECT_EQ (processor.userFoldersUnusable(), "the home folder's name is not UTF-8") << what;
            EXPECT_EQ (processor.userPresetFolder(), juce::File()) << what;
            EXPECT_EQ (processor.settingsFileLocation(), juce::File()) << what;
            EXPECT_EQ (presetNamed (processor, "GOOD", true), nullptr) << what;
            processor.reloadUserPresetsAndFavourites();
            EXPECT_EQ (presetNamed (processor, "GOOD", true), nullptr) << what;

            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);

            auto* astral = presetNamed (processor, "ASTRAL", false);
            ASSERT_NE (astral, nullptr);
            processor.presetStore.setFavourite (*astral, true);
            processor.saveFavourites();

            const auto saved = processor.writeUserPreset (processor.userPresetFile ("MINE"), {});
            EXPECT_EQ (saved.getErrorMessage(), "user presets are off: the home folder's name is not UTF-8") << what;

            ASSERT_TRUE (processor.selectPresetByName ("ASTRAL", true));
            const auto state = stateOf (processor);
            FlangerProcessor restored;
            restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            EXPECT_EQ (stateText (restored), stateText (processor)) << what;
        }

        EXPECT_EQ (everythingUnderBase(), before) << what;
    }
}
