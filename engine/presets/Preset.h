#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// What a user preset's file holds when it is read again: the preset, nothing (the file was deleted),
// or something that is no preset document.
enum class PresetFileState
{
    preset,
    deleted,
    unreadable
};

// What a request to load a preset did. A user preset is read from its file at that moment.
enum class PresetLoadResult
{
    loaded,
    notLoaded,      // already current, or no such row
    fileDeleted,
    fileUnreadable
};

// The common head of groups and presets; list views hold pointers to entries and never own them.
struct PresetListEntry
{
    PresetListEntry (const juce::String& entryName, bool group) : name (entryName), isGroup (group) {}
    virtual ~PresetListEntry() = default;

    juce::String name; // the key groups and presets are matched by; upper case for everything we create
    bool isGroup = false;
};

enum class PresetGroupKind : int32_t
{
    all = 0,
    user = 1,
    favourites = 2,
    pack = 4
};

struct PresetGroup : public PresetListEntry
{
    PresetGroup (const juce::String& groupName, PresetGroupKind groupKind)
        : PresetListEntry (groupName, true), kind (groupKind) {}

    PresetGroupKind kind;
    juce::String displayName;
    juce::String description;
    juce::Image image;
};

struct Preset : public PresetListEntry
{
    Preset (const juce::String& presetName, const juce::ValueTree& presetState, PresetGroup* owningGroup, bool user,
            const std::vector<juce::String>& extraGroups, const std::vector<juce::String>& presetCategories);

    // Marks or unmarks the preset as a favourite; the mark is its membership of "FAVOURITES". A
    // preset of a store is marked through PresetStore::setFavourite, under the store's lock.
    void setFavourite (bool on);

    PresetGroup* group = nullptr;
    juce::ValueTree state; // a factory preset's values; a user preset's are read from its file when it loads
    bool isUser = false;
    bool favourite = false;
    std::vector<juce::String> groups;
    std::vector<juce::String> categories;

    // The file a user preset was read from. Names are held in upper case, so on a file system
    // that tells case apart this is the only reliable way back to the file.
    juce::File sourceFile;
};
