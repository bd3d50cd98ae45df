#pragma once

#include "FileStamp.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Lists a folder the user controls. On Linux a file name is any run of bytes, and JUCE 7.0.5's
// String overflows the heap on one that is not well-formed UTF-8: every name is checked before it
// becomes a juce::String, and a file with such a name is skipped. Windows hands names over as
// UTF-16, which JUCE's own iterator takes safely.
namespace FolderListing
{
    struct Entry
    {
        std::string name; // well-formed UTF-8
        FileStamp stamp;
    };

    struct Files
    {
        std::vector<Entry> entries;
        int unreadableNames = 0; // regular files whose names hold the wanted text but are not UTF-8
    };

    // The folder's regular files whose names contain wanted, with their stamps. A link counts as
    // the file it points at when followLinks, else it is left out.
    Files regularFiles (const juce::File& folder, const juce::String& wanted, bool followLinks);
}
