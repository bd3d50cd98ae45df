#include "PresetStore.h"

#include "PresetInput.h"
#include "PresetNames.h"
#include "UserPresetLibrary.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace
{
    // Makes the user preset folder and the company folder above it where they are missing; false
    // when the folder is not there.
    bool makeFolder (const juce::File& folder)
    {
        const auto company = folder.getParentDirectory();
        return (company.isDirectory() || company.createDirectory().wasOk())
               && (folder.isDirectory() || folder.createDirectory().wasOk());
    }

    // The order of the preset list: by name.
    bool presetNamedBefore (const std::unique_ptr<Preset>& a, const std::unique_ptr<Preset>& b)
    {
        return a->name.compare (b->name) < 0;
    }

    // Everything after the first "/", or the whole text when it has none.
    juce::String afterFirstSlash (const juce::String& path)
    {
        const int slash = path.indexOfChar ('/');
        return slash < 0 ? path : path.substring (slash + 1);
    }

    // A pack image larger than this many pixels is not decoded: its header alone could make the
    // decoder allocate gigabytes.
    constexpr juce::int64 maxImagePixels = 4096 * 4096;

    bool pngDimensionsAreSane (const juce::MemoryBlock& data)
    {
        static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        if (data.getSize() < 24 || std::memcmp (data.getData(), signature, sizeof (signature)) != 0)
            return false;

        const auto* bytes = static_cast<const char*> (data.getData());
        const auto width = static_cast<juce::int64> (juce::ByteOrder::bigEndianInt (bytes + 16));
        const auto height = static_cast<juce::int64> (juce::ByteOrder::bigEndianInt (bytes + 20));
        return width > 0 && height > 0 && width * height <= maxImagePixels;
    }
}

std::unique_ptr<Preset> PresetStore::readPresetDocument (const juce::String& text, const juce::String& name, PresetGroup* group,
                                                         bool isUser, const juce::ValueTree& defaultState) const
{
    const auto root = PresetInput::parseXml (text);
    if (root == nullptr)
        return {};

    auto parsed = presetParser.readPreset (defaultState, root->getFirstChildElement(), parameterList);
    PresetInput::replaceNonFiniteValues (parsed->state, defaultState);

    std::vector<juce::String> extraGroups;
    if (group != nullptr)
        extraGroups.push_back (group->name);

    return std::make_unique<Preset> (name, parsed->state, group, isUser, extraGroups, parsed->categories);
}

void PresetStore::loadFactoryPresets (const void* archiveData, size_t archiveSize, const juce::ValueTree& defaultState)
{
    const juce::ScopedLock sl (lock);
    defaultValues = defaultState;

    if (archiveData != nullptr && archiveSize > 0)
    {
        juce::ZipFile archive (new juce::MemoryInputStream (archiveData, archiveSize, false), true);
        PresetGroup* pack = nullptr;

        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            const auto* entry = archive.getEntry (i);
            if (entry == nullptr)
                continue;

            const auto path = entry->filename;

            if (path == "Presets/")
                continue;

            if (path.endsWithChar ('/'))
            {
                const auto packName = afterFirstSlash (PresetNames::upperCase (path.dropLastCharacters (1)));
                groups.push_back (std::make_unique<PresetGroup> (packName, PresetGroupKind::pack));
                pack = groups.back().get();
                continue;
            }

            // An entry before any folder belongs to no pack; the stored archive has none.
            if (pack == nullptr)
                continue;

            const bool isPreset = path.contains (extension);
            const bool isPackInfo = ! isPreset && path.contains ("packInfo.plist");
            const bool isPackImage = ! isPreset && ! isPackInfo && path.contains ("packImage.png");

            if (! isPreset && ! isPackInfo && ! isPackImage)
                continue;

            std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (i));
            if (stream == nullptr)
                continue;

            if (isPackImage)
            {
                juce::MemoryBlock data;
                stream->readIntoMemoryBlock (data, static_cast<size_t> (PresetInput::maxDocumentBytes + 1));

                if (data.getSize() <= PresetInput::maxDocumentBytes && pngDimensionsAreSane (data))
                    pack->image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());

                continue;
            }

            juce::String text;
            if (! PresetInput::readText (*stream, text))
                continue;

            if (isPackInfo)
            {
                if (const auto root = PresetInput::parseXml (text))
                {
                    const auto info = presetParser.readPackInfo (root->getFirstChildElement());
                    pack->displayName = info->name;
                    pack->description = info->description;
                }

                continue;
            }

            auto name = path.dropLastCharacters (extension.length() + 1);
            name = afterFirstSlash (name);
            if (name.containsChar ('/'))
                name = afterFirstSlash (name);

            if (auto preset = readPresetDocument (text, PresetNames::upperCase (name), pack, false, defaultState))
                presets.push_back (std::move (preset));
        }
    }

    sortGroups();
    sortPresets();

    // "DEFAULT" holds every default and belongs only to "ALL"; it takes its place by name, before
    // any preset of the same name.
    auto preset = std::make_unique<Preset> ("DEFAULT", defaultState, groups.front().get(), false, std::vector<juce::String>(),
                                            std::vector<juce::String>());
    const auto place = std::lower_bound (presets.begin(), presets.end(), preset, presetNamedBefore);
    presets.insert (place, std::move (preset));
}

void PresetStore::openUserPresetFolder (const juce::File& folder)
{
    {
        const juce::ScopedLock sl (lock);
        userPresetFolder = folder;
    }

    makeFolder (folder);
}

PresetFileState PresetStore::readUserPresetFile (Preset& preset, juce::ValueTree& state)
{
    const auto& file = preset.sourceFile;

    // A regular file alone: a pipe named like the preset would block its reader for ever.
    FileStamp stamp;
    if (! FileStamp::of (file, stamp))
        return PresetFileState::deleted;

    juce::String text;
    if (! PresetInput::readText (file, text))
        return file.existsAsFile() ? PresetFileState::unreadable : PresetFileState::deleted;

    const auto document = PresetInput::parseXml (text);
    if (document == nullptr)
        return PresetFileState::unreadable;

    auto parsed = presetParser.readPreset (defaultValues, document->getFirstChildElement(), parameterList);
    PresetInput::replaceNonFiniteValues (parsed->state, defaultValues);
    preset.categories = parsed->categories;
    state = parsed->state;
    return PresetFileState::preset;
}

PresetFileState PresetStore::loadUserPresets (const juce::File& folder, const juce::ValueTree& defaultState)
{
    const juce::ScopedLock sl (lock);
    defaultValues = defaultState;
    userPresetFolder = folder;
    userPresetsIn = true;

    UserPresetLibrary::Scan scan;
    if (makeFolder (folder))
        scan = UserPresetLibrary::processWide().scan (folder, extension);

    if (scan.unreadableNames > unreadableNames)
        unreadableNameSkipped = true;
    unreadableNames = scan.unreadableNames;

    // The library makes its list anew only when a file changed: the same list, nothing to do.
    if (scan.presets == userPresetsListed)
        return PresetFileState::preset;

    std::vector<Preset*> added;
    auto listed = userPresetsFor (scan.presets, added);

    // The user presets left here went with their files; their marks wait as absent favourites
    // until the files come back. The current preset among them is no longer current.
    auto state = PresetFileState::preset;
    bool anyGone = false;
    std::vector<std::unique_ptr<Preset>> others;

    for (auto& preset : presets)
    {
        if (preset == nullptr)
            continue;

        if (! preset->isUser)
        {
            others.push_back (std::move (preset));
            continue;
        }

        anyGone = true;
        if (preset->favourite)
            keepAbsentFavourite (*preset);

        if (currentPreset == preset.get())
        {
            currentPreset = nullptr;
            state = preset->sourceFile.existsAsFile() ? PresetFileState::unreadable : PresetFileState::deleted;
        }
    }

    // A waiting favourite line marks a preset that comes in. A preset that stays is marked already
    // when its line was read, unless a preset of the same name just went and left its line waiting.
    if (anyGone)
        for (const auto& preset : listed)
            restoreAbsentFavourite (*preset);
    else
        for (auto* preset : added)
            restoreAbsentFavourite (*preset);

    // The factory presets and the user presets, both in name order; a user preset after the
    // factory preset of its name.
    std::vector<std::unique_ptr<Preset>> merged;
    merged.reserve (others.size() + listed.size());
    std::merge (std::make_move_iterator (others.begin()), std::make_move_iterator (others.end()),
                std::make_move_iterator (listed.begin()), std::make_move_iterator (listed.end()), std::back_inserter (merged),
                presetNamedBefore);
    presets = std::move (merged);

    userPresetsListed = std::move (scan.presets);
    return state;
}

std::vector<std::unique_ptr<Preset>> PresetStore::userPresetsFor (const UserPresetLibrary::Presets& listings,
                                                                  std::vector<Preset*>& added)
{
    std::unordered_map<juce::String, size_t, UserPresetNameHash> userPresetAt; // by file path
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i]->isUser)
            userPresetAt.emplace (presets[i]->sourceFile.getFullPathName(), i);

    std::vector<std::unique_ptr<Preset>> listed;
    if (listings == nullptr)
        return listed;

    const std::vector<juce::String> userGroups { userGroup->name };
    listed.reserve (listings->size());

    for (const auto& listing : *listings)
    {
        if (const auto kept = userPresetAt.find (listing->file.getFullPathName()); kept != userPresetAt.end())
        {
            auto& preset = presets[kept->second];
            preset->categories = listing->categories;
            listed.push_back (std::move (preset));
            continue;
        }

        listed.push_back (std::make_unique<Preset> (listing->name, juce::ValueTree(), userGroup, true, userGroups, listing->categories));
        listed.back()->sourceFile = listing->file;
        added.push_back (listed.back().get());
    }

    return listed;
}

bool PresetStore::takeUnreadableNameNotice()
{
    const juce::ScopedLock sl (lock);
    return std::exchange (unreadableNameSkipped, false);
}
