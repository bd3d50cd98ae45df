/*
 * Keeps one process-wide cache of user preset listings per folder, so that every instance shares
 * the same reads. scan lists the files whose names hold the extension and stamps each one. It
 * reuses the listing of any file whose stamp is unchanged, reads only the rest, and builds a list
 * sorted by name of those that parsed as presets. lastScan hands back the cached list while the
 * folder's inotify watch (Linux and BSD) reports nothing, and rescans otherwise; on other
 * platforms every call rescans. remember lets a reader that has just parsed a file update that
 * file's listing without a scan, and all of these run under one recursive mutex.
 */
#include "UserPresetLibrary.h"

#include "PresetInput.h"
#include "PresetNames.h"
#include "PresetParser.h"

#include <algorithm>
#include <filesystem>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

#if JUCE_LINUX || JUCE_BSD
 #include <sys/inotify.h>
 #include <unistd.h>
#endif

bool UserPresetFileStamp::operator== (const UserPresetFileStamp& other) const noexcept
{
    // All five fields must match, so a rewrite that keeps the size and modification time can still
    // differ by status-change time, inode or device.
    return size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs && inode == other.inode
           && device == other.device;
}

bool UserPresetFileStamp::of (const juce::File& file, UserPresetFileStamp& stamp)
{
   #if JUCE_WINDOWS
    if (! file.existsAsFile())
        return false;

    stamp.size = file.getSize();
    // Windows gives milliseconds, so they are scaled to match the nanoseconds of the other branch.
    // changedNs takes the creation time here, and inode and device are zero, so only the size and
    // the two times tell files apart.
    stamp.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    stamp.changedNs = file.getCreationTime().toMilliseconds() * 1000000;
    stamp.inode = 0;
    stamp.device = 0;
    return true;
   #else
    struct stat info {};
    // A failed stat (no such file) or a directory gives false, which scan takes as no file to
    // list.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
        return false;

    constexpr juce::int64 billion = 1000000000;
    stamp.size = static_cast<juce::int64> (info.st_size);
    // Seconds and nanoseconds are joined into one count: 3 s and 500 ns give 3000000500.
    stamp.modifiedNs = static_cast<juce::int64> (info.st_mtim.tv_sec) * billion + info.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<juce::int64> (info.st_ctim.tv_sec) * billion + info.st_ctim.tv_nsec;
    stamp.inode = static_cast<juce::uint64> (info.st_ino);
    stamp.device = static_cast<juce::uint64> (info.st_dev);
    return true;
   #endif
}

UserPresetLibrary& UserPresetLibrary::processWide()
{
    // Destroyed when the module is unloaded, after its last instance.
    static UserPresetLibrary library;
    return library;
}

UserPresetLibrary::~UserPresetLibrary()
{
   #if JUCE_LINUX || JUCE_BSD
    // A descriptor of -1 marks a folder with no watch open.
    for (auto& folder : folders)
        if (folder.second.changes >= 0)
            ::close (folder.second.changes);
   #endif
}

bool UserPresetLibrary::mayHaveChanged (Folder& folder, const juce::File& path)
{
   #if JUCE_LINUX || JUCE_BSD
    if (folder.changes < 0)
    {
        // Non-blocking, so the read loop below ends as soon as the queue is empty instead of
        // waiting.
        folder.changes = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (folder.changes < 0)
            return true;

        constexpr auto events = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MODIFY
                                | IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO;
        // When the watch cannot be added, the descriptor is closed and -1 kept, so lastScan finds
        // no watch and rescans on every call.
        if (::inotify_add_watch (folder.changes, path.getFullPathName().toRawUTF8(), events) < 0)
        {
            ::close (folder.changes);
            folder.changes = -1;
        }

        // Whatever happened before the watch began is unknown.
        return true;
    }

    // Every notice is taken, so the next call starts afresh. A folder deleted or moved away takes
    // its watch with it, and an overflow loses notices: the watch starts again with the next scan.
    bool changed = false;
    bool watchEnded = false;
    alignas (inotify_event) char buffer[4096];

    // The loop stops when read gives 0, or -1 once the non-blocking queue is empty.
    for (ssize_t length; (length = ::read (folder.changes, buffer, sizeof (buffer))) > 0;)
    {
        changed = true;

        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            // IN_IGNORED arrives when the kernel drops the watch, for example after the folder is
            // deleted.
            if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) != 0)
                watchEnded = true;

            // Events vary in length: a fixed header followed by len bytes of name.
            offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
        }
    }

    if (watchEnded)
    {
        ::close (folder.changes);
        folder.changes = -1;
    }

    return changed;
   #else
    juce::ignoreUnused (folder, path);
    return true;
   #endif
}

UserPresetLibrary::Listing UserPresetLibrary::listingOf (const juce::File& file, const juce::String& extension,
                                                         const UserPresetFileStamp& stamp, const juce::XmlElement* document)
{
    auto listing = std::make_shared<UserPresetListing>();
    listing->file = file;
    // The extension and its dot are dropped, so an extension of 6 characters removes 7 from the
    // end.
    listing->name = PresetNames::upperCase (file.getFileName().dropLastCharacters (extension.length() + 1));
    listing->stamp = stamp;
    // A file that fails to read or parse is still listed, with isPreset false, so its stamp keeps
    // it from being read again until it changes.
    listing->isPreset = document != nullptr;
    if (document != nullptr)
        listing->categories = PresetParser::readCategories (document->getFirstChildElement());

    return listing;
}

UserPresetLibrary::Listing UserPresetLibrary::read (const juce::File& file, const juce::String& extension,
                                                    const UserPresetFileStamp& stamp)
{
    ++reads;
    juce::String text;
    const auto document = PresetInput::readText (file, text) ? PresetInput::parseXml (text) : nullptr;
    return listingOf (file, extension, stamp, document.get());
}

UserPresetLibrary::Presets UserPresetLibrary::lastScan (const juce::File& folder, const juce::String& extension)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);

    const auto found = folders.find (folder.getFullPathName());
    // The cached list is used only when the folder was scanned, its list exists and its watch is
    // live; any other case rescans.
    if (found != folders.end() && found->second.presets != nullptr && found->second.changes >= 0
        && ! mayHaveChanged (found->second, folder))
        return found->second.presets;

    return scan (folder, extension);
}

void UserPresetLibrary::remember (const Listing& listing)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);

    const auto found = folders.find (listing->file.getParentDirectory().getFullPathName());
    if (found == folders.end())
        return;

    // Only a file the folder's last scan listed: the scan keeps the list and the files in step.
    auto& folder = found->second;
    const auto path = listing->file.getFullPathName();
    const auto known = folder.byPath.find (path);
    if (known == folder.byPath.end())
        return;

    // When a file becomes a preset or stops being one, the list's membership changes. Clearing the
    // list makes the next lastScan rebuild it.
    const bool listChanges = known->second->isPreset != listing->isPreset;
    known->second = listing;

    if (listChanges || folder.presets == nullptr)
    {
        folder.presets = nullptr;
        return;
    }

    // The name comes from the file's name, so the order stays; the categories may have changed.
    auto presets = std::make_shared<std::vector<Listing>> (*folder.presets);
    for (auto& entry : *presets)
        if (entry->file == listing->file)
            entry = listing;

    folder.presets = std::move (presets);
}

UserPresetLibrary::Presets UserPresetLibrary::scan (const juce::File& folderFile, const juce::String& extension)
{
    // Listed and read under the lock, so that instances created at once on several threads read
    // each file once between them. The notices are taken before the folder is listed: a change
    // made while it is listed leaves a notice for the next look.
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    auto& folder = folders[folderFile.getFullPathName()];
    // The result is ignored: the scan runs anyway, and the call only drains old notices or starts
    // the watch.
    mayHaveChanged (folder, folderFile);

    std::vector<std::pair<juce::File, UserPresetFileStamp>> files;
    {
        namespace fs = std::filesystem;
        std::error_code error;
        // An error in listing ends the loop quietly and keeps the files found so far.
        for (fs::directory_iterator it (fs::u8path (folderFile.getFullPathName().toStdString()), error), end; ! error && it != end;
             it.increment (error))
        {
            const auto fileName = juce::String::fromUTF8 (it->path().filename().u8string().c_str());
            if (! fileName.contains (extension))
                continue;

            const auto file = folderFile.getChildFile (fileName);
            UserPresetFileStamp stamp;
            if (UserPresetFileStamp::of (file, stamp))
                files.emplace_back (file, stamp);
        }
    }

    // The listings that stand, and the files to read.
    std::vector<Listing> listings (files.size());
    std::vector<size_t> toRead;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto known = folder.byPath.find (files[i].first.getFullPathName());
        // A stamp equal to the last one means the file has not changed, so its listing is reused
        // unread.
        if (known != folder.byPath.end() && known->second->stamp == files[i].second)
            listings[i] = known->second;
        else
            toRead.push_back (i);
    }

    for (const auto i : toRead)
        listings[i] = read (files[i].first, extension, files[i].second);

    std::unordered_map<juce::String, Listing> byPath;
    byPath.reserve (files.size());
    for (size_t i = 0; i < files.size(); ++i)
        byPath.emplace (files[i].first.getFullPathName(), std::move (listings[i]));

    // A deleted file shows only in the count: with 5 files known, 4 found and none read, the sizes
    // differ and the list is rebuilt.
    const bool changed = folder.presets == nullptr || ! toRead.empty() || files.size() != folder.byPath.size();
    folder.byPath = std::move (byPath);

    if (changed)
    {
        auto presets = std::make_shared<std::vector<Listing>>();
        for (const auto& entry : folder.byPath)
            if (entry.second->isPreset)
                presets->push_back (entry.second);

        std::sort (presets->begin(), presets->end(), [] (const Listing& a, const Listing& b)
        {
            // Different file names can give the same upper-case name, so the file name breaks ties
            // and keeps the order stable.
            if (const int order = a->name.compare (b->name); order != 0)
                return order < 0;

            return a->file.getFileName().compare (b->file.getFileName()) < 0;
        });

        folder.presets = std::move (presets);
    }

    // When nothing changed this is the same shared pointer as before, which callers can compare to
    // skip their own work.
    return folder.presets;
}
