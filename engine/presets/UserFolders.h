#pragma once

#include <juce_core/juce_core.h>

// The user's documents and application-data folders, the ones JUCE's File::getSpecialLocation
// names. On Linux JUCE 7.0.5 builds them from HOME (else the password entry's home folder) and
// ~/.config/user-dirs.dirs without checking their bytes: a name that is not UTF-8 overflows the
// heap, or is read as another name, so files would be read and written where the user never put
// them. Here those bytes are checked first and such a folder is not named at all. Names that are
// UTF-8 give the folders JUCE gives, with two exceptions JUCE would resolve against the working
// folder, which a host may set to anything: a home that is not a full path is unusable, and a
// user-dirs.dirs line naming a folder that is not a full path (nor under "~/") is passed over, as
// GLib does.
namespace UserFolders
{
    struct Location
    {
        juce::File folder;     // none when unusable
        juce::String unusable; // why there is no folder ("the home folder's name is not UTF-8"); empty when there is one
    };

    // XDG_DOCUMENTS_DIR of user-dirs.dirs when that names a folder, else ~/Documents.
    Location documents();

    // An XDG_CONFIG_HOME line of user-dirs.dirs when that names a folder, else ~/.config. JUCE does
    // not read the XDG_CONFIG_HOME variable, and neither does this: the settings stay where they are.
    Location applicationData();
}
