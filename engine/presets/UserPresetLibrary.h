#pragma once

#include "FileStamp.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

// Hashes a name or path by its UTF-8 bytes, far quicker than by its characters: thousands of
// presets are looked up at every scan.
struct UserPresetNameHash
{
    size_t operator() (const juce::String& text) const noexcept
    {
        return std::hash<std::string_view>() (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
};

// One user preset file as the preset list shows it: its name (upper case) and categories. Never
// changed once made, so every instance may hold it.
struct UserPresetListing
{
    juce::File file;
    juce::String name;
    std::vector<juce::String> categories;
    FileStamp stamp;
    bool isPreset = false; // false: the file holds no preset document, and is not listed
};

// The user preset files of the process, read once per change of a file and shared by every
// instance: a DAW project holds many instances over one user preset folder. Safe on any thread;
// hosts create instances on several threads at once. Never used on the audio thread.
class UserPresetLibrary
{
public:
    using Listing = std::shared_ptr<const UserPresetListing>;
    // The presets of one folder, ordered by name (files of one name by file name).
    using Presets = std::shared_ptr<const std::vector<Listing>>;

    static UserPresetLibrary& processWide();

    // The user presets the folder holds now: its files whose names contain extension. The folder
    // is listed each time; a file is read only when it is new or its stamp changed since it was
    // last read. Files that are gone are forgotten.
    Presets scan (const juce::File& folder, const juce::String& extension);

    // The presets the folder holds now, as scan() finds them, but where the system tells of every
    // change in the folder (Linux, a folder on a local drive) without listing it again: only the
    // files it names are looked at, and without a change the list is the same as before. A DAW
    // opening a project creates many instances one after another, and every browser shown, SAVE
    // and DELETE looks again.
    Presets lastScan (const juce::File& folder, const juce::String& extension);

    // Starts reading the folder on a worker of its own when nothing in the process has looked at
    // it or started to: the first instance of a process starts it, so that the first browser shown
    // finds the list read. The worker reads under the lock, so whoever needs the list meanwhile
    // waits for it there (and would have read the same files), and ends when the folder is read.
    // Never waits for the lock itself: a host creates further instances while the worker reads.
    void readInBackground (const juce::File& folder, const juce::String& extension);

    // An instance of the plug-in being made, from its first member to the end of its constructor;
    // the worker waits between two files meanwhile. An instance parses its factory presets with
    // JUCE's XML reader as the worker parses user presets, and every element name of both goes
    // through JUCE's process-wide string pool under one lock: a host making a project's instances
    // one after another would wait for it at every element. So that the worker can wait, an
    // instance's constructor never waits for the library's lock.
    class InstanceBeingMade
    {
    public:
        InstanceBeingMade();
        ~InstanceBeingMade() { made(); }

        // The instance's constructor has ended.
        void made();

    private:
        bool done = false;

        JUCE_DECLARE_NON_COPYABLE (InstanceBeingMade)
    };

    UserPresetLibrary() = default;
    // Stops a worker still reading between two files and waits for it: at most one file's read.
    ~UserPresetLibrary();

    // Stops the workers still reading, each after the file at hand, and waits for them. JUCE's
    // shutdown does this for the process's library, once the last instance of the plug-in has gone
    // and before the module can be unloaded: no thread of ours runs the module's code afterwards,
    // nor uses statics that an unloading module destroys before the library. A folder a worker left
    // half read is read whole by the next look.
    void stopWorkers();

    // The listing of a file read at stamp: its name from the file's name, its categories from its
    // document (the root element; null when the file is no preset document).
    static Listing listingOf (const juce::File& file, const juce::String& extension, const FileStamp& stamp,
                              const juce::XmlElement* document);

    // Takes what a load has just read from a file, so that the next scan does not read it again.
    void remember (const Listing& listing);

    // The order of a folder's presets: by name, files of one name by file name.
    static bool listedBefore (const Listing& a, const Listing& b);

    // How many preset files the library has read since the process started.
    juce::int64 filesRead() const noexcept { return reads.load(); }

    // Called with each file just before the library reads it, on the reading thread and under the
    // lock; for tests, which hold a read where they need it.
    void setReadObserver (std::function<void (const juce::File&)> observer);

    // True while the workers are being stopped; a worker stops at its next file.
    bool isStopping() const noexcept { return stopping.load(); }

private:
    struct Folder
    {
        std::unordered_map<juce::String, Listing, UserPresetNameHash> byName; // by file name
        Presets presets;
        int changes = -1; // the system's notices of changes in the folder; -1 when there are none
    };

    // The files the system told of changes to since the last call, or all: the folder must be
    // listed (no watch, or notices lost).
    struct Changes
    {
        bool all = false;
        std::set<juce::String> fileNames;
    };

    static Changes takeChanges (Folder& folder, const juce::File& path);
    // With givesWay (the worker), waits before each file while instances are being made.
    Presets listAndRead (Folder& folder, const juce::File& path, const juce::String& extension, bool givesWay = false);

    Listing read (const juce::File& file, const juce::String& extension, const FileStamp& stamp);
    void readUnlessLookedAt (const juce::File& folder, const juce::String& extension);

    std::recursive_mutex mutex;
    std::map<juce::String, Folder> folders;
    std::atomic<juce::int64> reads { 0 };
    std::function<void (const juce::File&)> readObserver;

    // The workers and the folders they were started for, under their own lock: starting one never
    // waits for a read.
    std::mutex workersMutex;
    std::set<juce::String> foldersReadInBackground;
    std::vector<std::thread> workers;
    bool stopsAtShutdown = false; // the process's library has its workers stopped by JUCE's shutdown
    std::atomic<bool> stopping { false };

    std::mutex makingMutex;
    std::condition_variable instancesMade;
    int instancesBeingMade = 0;
};
