#include "UserFolders.h"

#if JUCE_LINUX || JUCE_BSD
 #include "PresetInput.h"

 #include <cstdlib>
 #include <cstring>
 #include <pwd.h>
 #include <unistd.h>
 #include <vector>

namespace
{
    using Location = UserFolders::Location;

    // JUCE makes a path relative to the working folder (whose name it reads unchecked in turn) when
    // it does not start at the root or its ".." steps climb above the root.
    bool isFullPath (const juce::String& path)
    {
        if (! path.startsWithChar ('/'))
            return false;

        int depth = 0;
        for (const auto& step : juce::StringArray::fromTokens (path.substring (1), "/", {}))
        {
            if (step == "..")
            {
                if (--depth < 0)
                    return false;
            }
            else if (step != ".")
            {
                ++depth;
            }
        }

        return true;
    }

    // HOME, else the home folder of the user's password entry, as JUCE takes it.
    Location home()
    {
        const char* name = std::getenv ("HOME");

        passwd entry {};
        passwd* found = nullptr;
        std::vector<char> buffer (16384);
        if (name == nullptr && getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
            name = found->pw_dir;

        if (name == nullptr)
            return { {}, "there is no home folder" };

        const auto length = std::strlen (name);
        if (! PresetInput::isStrictUtf8 (name, length))
            return { {}, "the home folder's name is not UTF-8" };

        const auto path = juce::String::fromUTF8 (name, static_cast<int> (length));
        if (! isFullPath (path))
            return { {}, "the home folder is not a full path" };

        return { juce::File (path), {} };
    }

    // The lines of ~/.config/user-dirs.dirs as JUCE reads them: none when it is no regular file (a
    // pipe would block) or cannot be opened. False when its bytes are not UTF-8, or it is absurdly
    // long.
    bool readUserDirs (const juce::String& homePath, juce::StringArray& lines)
    {
        const juce::File file (homePath + "/.config/user-dirs.dirs");
        if (! PresetInput::isRegularFile (file))
            return true;

        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return true;

        // Read as they are: nothing may decode them before they are checked.
        juce::String text;
        if (! PresetInput::readText (stream, text)
            || ! PresetInput::isStrictUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())))
            return false;

        // JUCE's reading drops a byte-order mark.
        if (text.startsWithChar (0xfeff))
            text = text.substring (1);

        lines.addLines (text);
        return true;
    }

    // JUCE's lookup: the first line starting with key (after spaces) whose value, with $HOME and a
    // leading "~" replaced by the home folder and quotes taken off, names a folder; else the
    // fallback in the home folder.
    Location find (const char* key, const char* fallback)
    {
        const auto found = home();
        if (found.unusable.isNotEmpty())
            return found;

        const auto homePath = found.folder.getFullPathName();

        juce::StringArray lines;
        if (! readUserDirs (homePath, lines))
            return { {}, "~/.config/user-dirs.dirs is not UTF-8" };

        for (const auto& each : lines)
        {
            const auto line = each.trimStart();
            if (! line.startsWith (key))
                continue;

            // XDG_DOCUMENTS_DIR="$HOME/Documents"
            auto path = line.replace ("$HOME", homePath).fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
            if (path == "~" || path.startsWith ("~/"))
                path = homePath + path.substring (1);

            if (isFullPath (path))
                if (const juce::File folder (path); folder.isDirectory())
                    return { folder, {} };
        }

        return { juce::File (homePath + "/" + fallback), {} };
    }
}

UserFolders::Location UserFolders::documents()
{
    return find ("XDG_DOCUMENTS_DIR", "Documents");
}

UserFolders::Location UserFolders::applicationData()
{
    return find ("XDG_CONFIG_HOME", ".config");
}

#else

// Windows and macOS hand these folders over as UTF-16 or as an NSString, which JUCE takes safely.
UserFolders::Location UserFolders::documents()
{
    return { juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), {} };
}

UserFolders::Location UserFolders::applicationData()
{
    return { juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), {} };
}

#endif
