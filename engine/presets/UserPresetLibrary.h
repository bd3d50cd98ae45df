#pragma once

#include "FileStamp.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

    struct Scan
    {
        Presets presets; // the same list as the last scan's while no file changed
        int unreadableNames = 0; // preset files skipped because their names are not UTF-8 or cannot be listed
    };

    static UserPresetLibrary& processWide();

    // Lists the folder and stats its files whose names contain extension; a file is read only
    // when it is new or its stamp differs from the one it was read at. Files that are gone are
    // forgotten.
    Scan scan (const juce::File& folder, const juce::String& extension);

    // The order of a folder's presets: by name, files of one name by file name.
    static bool listedBefore (const Listing& a, const Listing& b);

    // How many preset files the library has read since the process started.
    juce::int64 filesRead() const noexcept { return reads.load(); }

private:
    struct Folder
    {
        std::unordered_map<std::string, Listing> byName; // by file name
        Presets presets;
    };

    Listing read (const juce::File& file, const juce::String& extension, const FileStamp& stamp);

    std::mutex mutex;
    std::map<juce::String, Folder> folders;
    std::atomic<juce::int64> reads { 0 };
};
