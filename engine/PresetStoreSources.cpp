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

    // "DEFAULT" holds every default and belongs only to "ALL".
    presets.insert (presets.begin(), std::make_unique<Preset> ("DEFAULT", defaultState, groups.front().get(), false,
                                                               std::vector<juce::String>(), std::vector<juce::String>()));
}

PresetFileState PresetStore::readUserPresetFile (Preset& preset, juce::ValueTree& state)
{
    const auto& file = preset.sourceFile;

    // Stamped before it is read: a change made during the read shows as a new stamp next time.
    UserPresetFileStamp stamp;
    if (! UserPresetFileStamp::of (file, stamp))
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

    // A rescan follows every save and delete, and catches up with what other instances saved and
    // deleted. The presets whose files are still listed stay as they are, marks included; the
    // marks of files that are gone are kept as absent favourites until the files come back. The
    // current preset stays current while its file is listed; when it is not, none is.
    const auto company = folder.getParentDirectory();
    const bool folderIsThere = (company.isDirectory() || company.createDirectory().wasOk())
                               && (folder.isDirectory() || folder.createDirectory().wasOk());

    UserPresetLibrary::Presets listed;
    if (folderIsThere)
        listed = UserPresetLibrary::processWide().lastScan (folder, extension);

    // The library's list is made anew whenever a file changes: the same list, nothing to do.
    if (listed != nullptr && listed == userPresetsListed)
        return PresetFileState::preset;

    userPresetsListed = listed;

    // The user presets here, by file; those whose files are still listed are taken off, and what
    // is left lost its file.
    std::unordered_map<juce::String, Preset*, UserPresetNameHash> here;
    for (const auto& preset : presets)
        if (preset->isUser)
            here.emplace (preset->sourceFile.getFullPathName(), preset.get());

    // Each listing's preset here, or null for a file listed for the first time.
    std::vector<Preset*> presetOfListing;
    if (listed != nullptr)
    {
        presetOfListing.reserve (listed->size());
        for (const auto& listing : *listed)
        {
            const auto found = here.empty() ? here.end() : here.find (listing->file.getFullPathName());
            presetOfListing.push_back (found != here.end() ? found->second : nullptr);
            if (found != here.end())
                here.erase (found);
        }
    }

    auto state = PresetFileState::preset;
    std::vector<std::unique_ptr<Preset>> kept;
    kept.reserve (presets.size());

    for (auto& preset : presets)
    {
        if (preset->isUser && ! here.empty() && here.count (preset->sourceFile.getFullPathName()) > 0)
        {
            if (preset->favourite)
                keepAbsentFavourite (*preset);

            if (currentPreset == preset.get())
            {
                currentPreset = nullptr;
                state = preset->sourceFile.existsAsFile() ? PresetFileState::unreadable : PresetFileState::deleted;
            }

            continue;
        }

        kept.push_back (std::move (preset));
    }

    // The listed presets, in the library's order (by name): those here take the categories their
    // files hold now, the new ones are made.
    std::vector<std::unique_ptr<Preset>> added;
    const std::vector<juce::String> userGroups { userGroup->name };

    for (size_t i = 0; i < presetOfListing.size(); ++i)
    {
        const auto& listing = *(*listed)[i];

        if (auto* preset = presetOfListing[i])
        {
            if (preset->categories != listing.categories)
                preset->categories = listing.categories;

            restoreAbsentFavourite (*preset);
            continue;
        }

        auto preset = std::make_unique<Preset> (listing.name, juce::ValueTree(), userGroup, true, userGroups, listing.categories);
        preset->sourceFile = listing.file;
        restoreAbsentFavourite (*preset);
        added.push_back (std::move (preset));
    }

    // Sorted by name as sortPresets() sorts, the presets that were here before a new one of the
    // same name: the list is sorted once, the new presets merged in.
    const auto byName = [] (const std::unique_ptr<Preset>& a, const std::unique_ptr<Preset>& b)
    {
        return a->name.compare (b->name) < 0;
    };

    if (! std::is_sorted (kept.begin(), kept.end(), byName))
        std::stable_sort (kept.begin(), kept.end(), byName);

    presets.clear();
    presets.reserve (kept.size() + added.size());
    std::merge (std::make_move_iterator (kept.begin()), std::make_move_iterator (kept.end()),
                std::make_move_iterator (added.begin()), std::make_move_iterator (added.end()),
                std::back_inserter (presets), byName);

    return state;
}
