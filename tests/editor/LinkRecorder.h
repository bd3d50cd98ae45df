#pragma once

// Stands in for the desktop's browser: an `xdg-open` of our own, first on PATH for the recorder's
// lifetime, that only writes down the address it was asked to open.

#include <juce_core/juce_core.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

class LinkRecorder
{
public:
    LinkRecorder()
    {
        folder.createDirectory();
        auto stub = folder.getChildFile ("xdg-open");
        // Unix line ends: a CR after the interpreter's name would make the script unrunnable.
        stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.getFullPathName() + "'\n", false, false, "\n");
        stub.setExecutePermission (true);

        if (const char* path = std::getenv ("PATH"))
            previousPath = path;

        ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~LinkRecorder()
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // Waits for the browser JUCE started (a shell running our xdg-open) to finish, then returns the
    // addresses opened so far, one a line.
    juce::String waitForOpenedLinks()
    {
        int status = 0;
        while (::waitpid (-1, &status, 0) > 0 || errno == EINTR)
        {
        }

        return log.loadFileAsString();
    }

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kovrin-links-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())) };
    juce::File log { folder.getChildFile ("opened.txt") };
    juce::String previousPath;
};
