/*
 * Takes and compares FileStamps. On Windows the stamp comes from JUCE's file queries, with times
 * converted from milliseconds to nanoseconds, the creation time standing in the change-time field,
 * and inode and device left at zero. Elsewhere a single stat call fills every field, at the
 * system's full time precision.
 */
#include "FileStamp.h"

bool FileStamp::operator== (const FileStamp& other) const noexcept
{
    // Two stamps are equal only when all five fields match.
    return size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs && inode == other.inode
           && device == other.device;
}

bool FileStamp::of (const juce::File& file, FileStamp& stamp)
{
   #if JUCE_WINDOWS
    if (! file.existsAsFile())
        return false;

    stamp.size = file.getSize();
    // Milliseconds times a million: 1500 ms gives 1500000000 ns, so times here differ only in
    // steps of whole milliseconds.
    stamp.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    stamp.changedNs = file.getCreationTime().toMilliseconds() * 1000000;
    // With both left at zero, comparisons on Windows rest on size and the two times alone.
    stamp.inode = 0;
    stamp.device = 0;
    return true;
   #else
    struct stat status {};
    // stat follows a symbolic link to what it names, and anything that is not a regular file
    // returns false.
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return false;

    stamp = of (status);
    return true;
   #endif
}

#if ! JUCE_WINDOWS
FileStamp FileStamp::of (const struct stat& status)
{
    constexpr juce::int64 billion = 1000000000;
    FileStamp stamp;
    stamp.size = static_cast<juce::int64> (status.st_size);
    // Whole seconds become nanoseconds and the nanosecond part is added: tv_sec 2 and tv_nsec 5
    // give 2000000005.
    stamp.modifiedNs = static_cast<juce::int64> (status.st_mtim.tv_sec) * billion + status.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<juce::int64> (status.st_ctim.tv_sec) * billion + status.st_ctim.tv_nsec;
    stamp.inode = static_cast<juce::uint64> (status.st_ino);
    stamp.device = static_cast<juce::uint64> (status.st_dev);
    return stamp;
}
#endif
