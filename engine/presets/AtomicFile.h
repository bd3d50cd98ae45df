#pragma once

#include <juce_core/juce_core.h>

// Replacing a file whole. The new contents go to a temporary file beside it, every byte checked
// as written and flushed to the disk, and only then is the temporary renamed over the file: a
// full disk, a quota, a file-size limit or an I/O error, and a crash or a kill at any moment,
// leave either the old file as it was or the new one complete, never a mixture.
namespace AtomicFile
{
    // Writes size bytes from data to temporary (a name that does not exist yet, in the folder of
    // target), then renames it over target. On failure the temporary is removed, target is left
    // as it was, and the result holds the reason in lower case ("no space left on device").
    juce::Result replace (const juce::File& target, const juce::File& temporary, const void* data, size_t size);

   #if ! JUCE_WINDOWS
    // The same for paths given as the bytes the system takes, which need not be UTF-8 (a file
    // named on a command line).
    juce::Result replace (const char* target, const char* temporary, const void* data, size_t size);
   #endif
}
