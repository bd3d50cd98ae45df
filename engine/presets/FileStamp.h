#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

// What tells one version of a file from another without reading it: its size, modification and
// change times (to the nanosecond where the system keeps them), inode and device. A file written
// over by a rename (as presets and settings are saved) gets a new inode, and one whose time is set
// back a new change time, so a file replaced within the same second by one of the same size is
// still told apart.
struct FileStamp
{
    juce::int64 size = -1;
    juce::int64 modifiedNs = 0;
    juce::int64 changedNs = 0;
    juce::uint64 inode = 0;
    juce::uint64 device = 0;

    bool operator== (const FileStamp& other) const noexcept;
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }

    // The stamp of the file as it is now; false when there is no such regular file (a folder, a
    // pipe or a device is none: reading one could block for ever).
    static bool of (const juce::File& file, FileStamp& stamp);

   #if ! JUCE_WINDOWS
    // The stamp of what the system told of a file (stat, fstat).
    static FileStamp of (const struct stat& status);
   #endif
};
