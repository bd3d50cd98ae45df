#include "FolderListing.h"

#include "PresetInput.h"

#if ! JUCE_WINDOWS
 #include <cstring>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

FolderListing::Files FolderListing::regularFiles (const juce::File& folder, const juce::String& wanted, bool followLinks)
{
    Files files;

   #if JUCE_WINDOWS
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        FileStamp stamp;
        if (file.getFileName().contains (wanted) && (followLinks || ! file.isSymbolicLink()) && FileStamp::of (file, stamp))
            files.entries.push_back ({ file.getFileName().toStdString(), stamp });
    }
   #else
    // Each entry is looked up in the open folder by its name alone, not by its whole path.
    const int folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderHandle < 0)
        return files;

    DIR* listing = ::fdopendir (folderHandle);
    if (listing == nullptr)
    {
        ::close (folderHandle);
        return files;
    }

    const auto* wantedBytes = wanted.toRawUTF8();
    const int statFlags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;

    while (const auto* entry = ::readdir (listing))
    {
        if (std::strstr (entry->d_name, wantedBytes) == nullptr)
            continue;

        // Regular files alone: a pipe named like a wanted file would block its reader for ever.
        struct stat info {};
        if (::fstatat (folderHandle, entry->d_name, &info, statFlags) != 0 || ! S_ISREG (info.st_mode))
            continue;

        if (PresetInput::isStrictUtf8 (entry->d_name, std::strlen (entry->d_name)))
            files.entries.push_back ({ entry->d_name, FileStamp::of (info) });
        else
            ++files.unreadableNames;
    }

    ::closedir (listing);
   #endif

    return files;
}
