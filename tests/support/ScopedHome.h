#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

// A fresh temporary home folder for as long as it lives, so the documents folder, the settings
// file and the user presets all live there and the real home folder is never touched. Made before
// any processor or plug-in instance is constructed.
class ScopedHome
{
public:
    ScopedHome()
    {
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;

        // Thrown rather than reported through a test framework, so the fuzz targets can use it too.
        if (! folder.createDirectory().wasOk())
            throw std::runtime_error ("cannot make the temporary home folder " + folder.getFullPathName().toStdString());

        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (savedHome.empty())
            ::unsetenv ("HOME");
        else
            ::setenv ("HOME", savedHome.c_str(), 1);

        folder.deleteRecursively();
    }

    juce::File userFolder() const { return folder.getChildFile ("Documents/KOVRIN/KOVRIN Flanger"); }
    juce::File settingsFile() const { return folder.getChildFile (".config/KOVRIN/KOVRIN Flanger/KOVRIN Flanger.settings"); }

    const juce::File folder = juce::File::createTempFile ("kovrin-home");

private:
    std::string savedHome;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};
