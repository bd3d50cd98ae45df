#include "PresetStore.h"

#include "PresetInput.h"
#include "PresetNames.h"
#include "UserPresetLibrary.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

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

    if (makeFolder (folder))
        UserPresetLibrary::processWide().readInBackground (folder, extension);
}

PresetFileState PresetStore::readUserPresetFile (Preset& preset, juce::ValueTree& state)
{
    const auto& file = preset.sourceFile;

    // Stamped before it is read: a change made during the read shows as a new stamp next time.
    FileStamp stamp;
    if (! FileStamp::of (file, stamp))
        return PresetFileState::deleted;

    juce::String text;
    if (! PresetInput::readText (file, text))
        return file.existsAsFile() ? PresetFileState::unreadable : PresetFileState::deleted;

    const auto document = PresetInput::parseXml (text);
    UserPresetLibrary::processWide().remember (UserPresetLibrary::listingOf (file, extension, stamp, document.get()));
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

    // A rescan follows every save and delete, and catches up with what other instances saved and
    // deleted. The presets whose files are still listed stay as they are, marks included; the
    // marks of files that are gone are kept as absent favourites until the files come back. The
    // current preset stays current while its file is listed; when it is not, none is.
    UserPresetLibrary::Presets listed;
    if (makeFolder (folder))
        listed = UserPresetLibrary::processWide().lastScan (folder, extension);

    // The library's list is made anew whenever a file changes: the same list, nothing to do.
    if (listed != nullptr && listed == userPresetsListed)
        return PresetFileState::preset;

    // The list the presets here were made from and the new one, both in the library's order: a
    // listing in both is the same file unchanged; one only in the old list went or was read
    // again, one only in the new list is new or read again. A file read again keeps its preset.
    static const std::vector<UserPresetLibrary::Listing> none;
    const auto& before = userPresetsListed != nullptr ? *userPresetsListed : none;
    const auto& now = listed != nullptr ? *listed : none;

    std::vector<Preset*> presetOfListing (now.size(), nullptr);
    std::vector<Preset*> gone;
    std::vector<std::unique_ptr<Preset>> added;
    const std::vector<juce::String> userGroups { userGroup->name };

    for (size_t i = 0, j = 0; i < before.size() || j < now.size();)
    {
        const bool bothLeft = i < before.size() && j < now.size();

        if (bothLeft && (before[i] == now[j]
                         || (! UserPresetLibrary::listedBefore (before[i], now[j])
                             && ! UserPresetLibrary::listedBefore (now[j], before[i]) && before[i]->file == now[j]->file)))
        {
            auto* preset = userPresetOfListing[i++];
            if (preset->categories != now[j]->categories)
                preset->categories = now[j]->categories;

            presetOfListing[j++] = preset;
        }
        else if (j == now.size() || (i < before.size() && ! UserPresetLibrary::listedBefore (now[j], before[i])))
        {
            gone.push_back (userPresetOfListing[i++]);
        }
        else
        {
            const auto& listing = *now[j];
            auto preset = std::make_unique<Preset> (listing.name, juce::ValueTree(), userGroup, true, userGroups, listing.categories);
            preset->sourceFile = listing.file;
            presetOfListing[j++] = preset.get();
            added.push_back (std::move (preset));
        }
    }

    auto state = PresetFileState::preset;
    for (auto* preset : gone)
    {
        if (preset->favourite)
            keepAbsentFavourite (*preset);

        if (currentPreset == preset)
        {
            currentPreset = nullptr;
            state = preset->sourceFile.existsAsFile() ? PresetFileState::unreadable : PresetFileState::deleted;
        }
    }

    if (! gone.empty())
    {
        std::sort (gone.begin(), gone.end());
        presets.erase (std::remove_if (presets.begin(), presets.end(),
                                       [&] (const auto& preset) { return std::binary_search (gone.begin(), gone.end(), preset.get()); }),
                       presets.end());
    }

    // A waiting favourite line marks a preset that comes in. A preset that stays is marked already
    // when its line was read, unless a preset of the same name just went and left its line waiting.
    if (gone.empty())
        for (const auto& preset : added)
            restoreAbsentFavourite (*preset);
    else
        for (auto* preset : presetOfListing)
            restoreAbsentFavourite (*preset);

    // The new presets, in name order as the library lists them, each after the presets of its name
    // that were here before: one by one where a few were saved, merged in where many came.
    constexpr size_t fewPresets = 16;
    if (added.size() <= fewPresets)
    {
        for (auto& preset : added)
            presets.insert (std::upper_bound (presets.begin(), presets.end(), preset, presetNamedBefore), std::move (preset));
    }
    else
    {
        std::vector<std::unique_ptr<Preset>> merged;
        merged.reserve (presets.size() + added.size());
        std::merge (std::make_move_iterator (presets.begin()), std::make_move_iterator (presets.end()),
                    std::make_move_iterator (added.begin()), std::make_move_iterator (added.end()), std::back_inserter (merged),
                    presetNamedBefore);
        presets = std::move (merged);
    }

    userPresetsListed = std::move (listed);
    userPresetOfListing = std::move (presetOfListing);
    return state;
}
