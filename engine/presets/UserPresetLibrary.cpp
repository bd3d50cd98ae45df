#include "UserPresetLibrary.h"

#include "PresetInput.h"
#include "PresetNames.h"
#include "PresetParser.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#if ! JUCE_WINDOWS
 #include <cstring>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#if JUCE_LINUX
 #include <sys/inotify.h>
 #include <sys/vfs.h>
#endif

namespace
{
    // JUCE deletes it when it shuts down, after the last instance of the plug-in and before the
    // module can be unloaded.
    struct WorkersStoppedAtShutdown : private juce::DeletedAtShutdown
    {
        ~WorkersStoppedAtShutdown() override { UserPresetLibrary::processWide().stopWorkers(); }
    };

   #if JUCE_LINUX
    // The system tells of changes made through this machine only: a folder on a network drive may
    // be changed by another machine unseen, and is listed at every scan.
    bool changesAreAllSeen (const juce::File& folder)
    {
        struct statfs info {};
        if (::statfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;

        for (const auto remote : { 0x6969L,       // NFS
                                   0x517BL,       // SMB
                                   0xFF534D42L,   // CIFS
                                   0xFE534D42L,   // SMB2
                                   0x65735546L,   // FUSE (sshfs and the like)
                                   0x5346414FL,   // AFS
                                   0x01021997L,   // 9P
                                   0x00C36400L,   // Ceph
                                   0x73757245L }) // Coda
            if (static_cast<long> (info.f_type) == remote)
                return false;

        return true;
    }
   #endif


    struct FolderEntry
    {
        juce::String fileName;
        FileStamp stamp;
    };

    // The folder's regular files whose names contain extension, with their stamps.
    std::vector<FolderEntry> listFolder (const juce::File& folder, const juce::String& extension)
    {
        std::vector<FolderEntry> entries;

       #if JUCE_WINDOWS
        namespace fs = std::filesystem;
        std::error_code error;
        for (fs::directory_iterator it (fs::u8path (folder.getFullPathName().toStdString()), error), end; ! error && it != end;
             it.increment (error))
        {
            const auto fileName = juce::String::fromUTF8 (it->path().filename().u8string().c_str());
            FileStamp stamp;
            if (fileName.contains (extension) && FileStamp::of (folder.getChildFile (fileName), stamp))
                entries.push_back ({ fileName, stamp });
        }
       #else
        // Each entry is looked up in the open folder by its name alone, not by its whole path.
        const int folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderHandle < 0)
            return entries;

        DIR* listing = ::fdopendir (folderHandle);
        if (listing == nullptr)
        {
            ::close (folderHandle);
            return entries;
        }

        const auto* wanted = extension.toRawUTF8();
        while (const auto* entry = ::readdir (listing))
        {
            struct stat info {};
            // Regular files alone: a pipe named like a preset would block its reader for ever.
            if (std::strstr (entry->d_name, wanted) == nullptr || ::fstatat (folderHandle, entry->d_name, &info, 0) != 0
                || ! S_ISREG (info.st_mode))
                continue;

            entries.push_back ({ juce::String::fromUTF8 (entry->d_name), FileStamp::of (info) });
        }

        ::closedir (listing);
       #endif

        return entries;
    }
}

UserPresetLibrary& UserPresetLibrary::processWide()
{
    // Destroyed when the module is unloaded, after its last instance.
    static UserPresetLibrary library;
    return library;
}

UserPresetLibrary::InstanceBeingMade::InstanceBeingMade()
{
    auto& library = processWide();
    const std::lock_guard<std::mutex> guard (library.makingMutex);
    ++library.instancesBeingMade;
}

void UserPresetLibrary::InstanceBeingMade::made()
{
    if (done)
        return;

    done = true;
    auto& library = processWide();
    {
        const std::lock_guard<std::mutex> guard (library.makingMutex);
        --library.instancesBeingMade;
    }

    library.instancesMade.notify_all();
}

UserPresetLibrary::~UserPresetLibrary()
{
    stopWorkers();

   #if JUCE_LINUX
    for (auto& folder : folders)
        if (folder.second.changes >= 0)
            ::close (folder.second.changes);
   #endif
}

UserPresetLibrary::Changes UserPresetLibrary::takeChanges (Folder& folder, const juce::File& path)
{
    Changes changes;

   #if JUCE_LINUX
    if (folder.changes < 0)
    {
        // Whatever happened before the watch began is unknown.
        changes.all = true;
        if (! changesAreAllSeen (path))
            return changes;

        folder.changes = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (folder.changes < 0)
            return changes;

        constexpr auto events = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MODIFY
                                | IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO;
        if (::inotify_add_watch (folder.changes, path.getFullPathName().toRawUTF8(), events) < 0)
        {
            ::close (folder.changes);
            folder.changes = -1;
        }

        return changes;
    }

    // Every notice is taken, so the next call starts afresh. A folder deleted or moved away takes
    // its watch with it, and an overflow loses notices: the folder is listed again then, and the
    // watch starts again with the next call.
    bool watchEnded = false;
    alignas (inotify_event) char buffer[4096];

    for (ssize_t length; (length = ::read (folder.changes, buffer, sizeof (buffer))) > 0;)
    {
        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) != 0)
                watchEnded = true;
            else if (event->len > 0)
                changes.fileNames.insert (juce::String::fromUTF8 (event->name));

            offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
        }
    }

    if (watchEnded)
    {
        ::close (folder.changes);
        folder.changes = -1;
        changes.all = true;
    }
   #else
    juce::ignoreUnused (folder, path);
    changes.all = true;
   #endif

    return changes;
}

bool UserPresetLibrary::listedBefore (const Listing& a, const Listing& b)
{
    if (const int order = a->name.compare (b->name); order != 0)
        return order < 0;

    return a->file.getFileName().compare (b->file.getFileName()) < 0;
}

UserPresetLibrary::Listing UserPresetLibrary::listingOf (const juce::File& file, const juce::String& extension,
                                                         const FileStamp& stamp, const juce::XmlElement* document)
{
    auto listing = std::make_shared<UserPresetListing>();
    listing->file = file;
    listing->name = PresetNames::upperCase (file.getFileName().dropLastCharacters (extension.length() + 1));
    listing->stamp = stamp;
    listing->isPreset = document != nullptr;
    if (document != nullptr)
        listing->categories = PresetParser::readCategories (document->getFirstChildElement());

    return listing;
}

void UserPresetLibrary::setReadObserver (std::function<void (const juce::File&)> observer)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    readObserver = std::move (observer);
}

void UserPresetLibrary::stopWorkers()
{
    // Stopping first: a worker asked for meanwhile is either refused or among those joined here.
    {
        const std::lock_guard<std::mutex> guard (makingMutex);
        stopping = true;
    }

    instancesMade.notify_all();

    std::vector<std::thread> started;
    {
        const std::lock_guard<std::mutex> guard (workersMutex);
        started.swap (workers);
        stopsAtShutdown = false;
    }

    for (auto& worker : started)
        if (worker.joinable())
            worker.join();

    stopping = false;
}

void UserPresetLibrary::readInBackground (const juce::File& folder, const juce::String& extension)
{
    const std::lock_guard<std::mutex> guard (workersMutex);
    if (stopping || ! foldersReadInBackground.insert (folder.getFullPathName()).second)
        return;

    if (this == &processWide() && ! stopsAtShutdown)
    {
        new WorkersStoppedAtShutdown();
        stopsAtShutdown = true;
    }

    try
    {
        workers.emplace_back ([this, folder, extension]
        {
            juce::Thread::setCurrentThreadName ("KOVRIN presets");
            readUnlessLookedAt (folder, extension);
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the first look reads the folder itself.
    }
}

void UserPresetLibrary::readUnlessLookedAt (const juce::File& folderFile, const juce::String& extension)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    if (stopping)
        return;

    auto& folder = folders[folderFile.getFullPathName()];
    if (folder.presets != nullptr)
        return;

    takeChanges (folder, folderFile);
    listAndRead (folder, folderFile, extension, true);
}

UserPresetLibrary::Listing UserPresetLibrary::read (const juce::File& file, const juce::String& extension,
                                                    const FileStamp& stamp)
{
    if (readObserver)
        readObserver (file);

    ++reads;
    juce::String text;
    const auto document = PresetInput::readText (file, text) ? PresetInput::parseXml (text) : nullptr;
    return listingOf (file, extension, stamp, document.get());
}

UserPresetLibrary::Presets UserPresetLibrary::lastScan (const juce::File& folderFile, const juce::String& extension)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);

    auto& folder = folders[folderFile.getFullPathName()];
    if (folder.presets == nullptr)
        return scan (folderFile, extension);

    const auto changes = takeChanges (folder, folderFile);
    if (changes.all)
        return listAndRead (folder, folderFile, extension);

    // Only the files the notices name are looked at again.
    std::vector<Listing> gone;
    std::vector<Listing> added;

    for (const auto& fileName : changes.fileNames)
    {
        if (! fileName.contains (extension))
            continue;

        const auto known = folder.byName.find (fileName);
        const auto file = folderFile.getChildFile (fileName);
        FileStamp stamp;

        if (! FileStamp::of (file, stamp))
        {
            if (known != folder.byName.end())
            {
                gone.push_back (known->second);
                folder.byName.erase (known);
            }

            continue;
        }

        if (known != folder.byName.end())
        {
            if (known->second->stamp == stamp)
                continue;

            gone.push_back (known->second);
        }

        auto listing = read (file, extension, stamp);
        folder.byName[fileName] = listing;
        added.push_back (std::move (listing));
    }

    if (gone.empty() && added.empty())
        return folder.presets;

    // The list with the changed files taken out and their new listings put in at their places.
    auto presets = std::make_shared<std::vector<Listing>>();
    presets->reserve (folder.presets->size() + added.size());
    for (const auto& listing : *folder.presets)
        if (std::find (gone.begin(), gone.end(), listing) == gone.end())
            presets->push_back (listing);

    for (auto& listing : added)
        if (listing->isPreset)
            presets->insert (std::upper_bound (presets->begin(), presets->end(), listing, listedBefore), listing);

    folder.presets = std::move (presets);
    return folder.presets;
}

void UserPresetLibrary::remember (const Listing& listing)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);

    const auto found = folders.find (listing->file.getParentDirectory().getFullPathName());
    if (found == folders.end())
        return;

    // Only a file the folder's last scan listed: the scan keeps the list and the files in step.
    auto& folder = found->second;
    const auto known = folder.byName.find (listing->file.getFileName());
    if (known == folder.byName.end())
        return;

    // The version of the file the library has read already: the list stays as it is, so that no
    // instance brings its presets in line again for nothing after a load.
    if (known->second->stamp == listing->stamp && known->second->isPreset == listing->isPreset
        && known->second->categories == listing->categories)
        return;

    const bool listChanges = known->second->isPreset != listing->isPreset;
    const auto previous = known->second;
    known->second = listing;

    if (listChanges || folder.presets == nullptr)
    {
        folder.presets = nullptr;
        return;
    }

    // The name comes from the file's name, so the listing's place stays; the categories may have
    // changed.
    auto presets = std::make_shared<std::vector<Listing>> (*folder.presets);
    const auto place = std::lower_bound (presets->begin(), presets->end(), previous, listedBefore);
    if (place != presets->end() && *place == previous)
        *place = listing;

    folder.presets = std::move (presets);
}

UserPresetLibrary::Presets UserPresetLibrary::scan (const juce::File& folderFile, const juce::String& extension)
{
    // Listed and read under the lock, so that instances created at once on several threads read
    // each file once between them. The notices are taken before the folder is listed: a change
    // made while it is listed leaves a notice for the next look.
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    auto& folder = folders[folderFile.getFullPathName()];
    takeChanges (folder, folderFile);
    return listAndRead (folder, folderFile, extension);
}

UserPresetLibrary::Presets UserPresetLibrary::listAndRead (Folder& folder, const juce::File& folderFile, const juce::String& extension,
                                                           bool givesWay)
{
    const auto entries = listFolder (folderFile, extension);

    std::unordered_map<juce::String, Listing, UserPresetNameHash> byName;
    byName.reserve (entries.size());
    bool changed = folder.presets == nullptr || entries.size() != folder.byName.size();

    for (const auto& entry : entries)
    {
        const auto known = folder.byName.find (entry.fileName);
        if (known != folder.byName.end() && known->second->stamp == entry.stamp)
        {
            byName.emplace (entry.fileName, known->second);
            continue;
        }

        if (givesWay)
        {
            std::unique_lock<std::mutex> making (makingMutex);
            instancesMade.wait (making, [this] { return instancesBeingMade == 0 || stopping; });
        }

        // A library being destroyed keeps nothing: its worker ends after the file it is at.
        if (stopping)
            return folder.presets;

        changed = true;
        byName.emplace (entry.fileName, read (folderFile.getChildFile (entry.fileName), extension, entry.stamp));
    }

    folder.byName = std::move (byName);

    if (changed)
    {
        auto presets = std::make_shared<std::vector<Listing>>();
        for (const auto& entry : folder.byName)
            if (entry.second->isPreset)
                presets->push_back (entry.second);

        std::sort (presets->begin(), presets->end(), listedBefore);

        folder.presets = std::move (presets);
    }

    return folder.presets;
}
