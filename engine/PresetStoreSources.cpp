#include "PresetStore.h"

#include "PresetInput.h"
#include "PresetNames.h"

#include <cstring>
#include <set>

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

void PresetStore::loadUserPresets (const juce::File& folder, const juce::ValueTree& defaultState)
{
    const juce::ScopedLock sl (lock);

    // A rescan follows every save and delete, and catches up with what other instances saved and
    // deleted; the favourite marks of the files that are still there are carried over rather than
    // lost, and those of files that are gone are kept as absent favourites until the files come
    // back. The current preset stays current while its file is there; when it is gone, none is.
    std::set<juce::String> favouriteFiles;
    juce::File currentFile;

    for (auto it = presets.begin(); it != presets.end();)
    {
        if (! (*it)->isUser)
        {
            ++it;
            continue;
        }

        if ((*it)->favourite)
        {
            favouriteFiles.insert ((*it)->sourceFile.getFullPathName());
            keepAbsentFavourite (**it);
        }

        if (currentPreset == it->get())
        {
            currentFile = currentPreset->sourceFile;
            currentPreset = nullptr;
        }

        it = presets.erase (it);
    }

    const auto company = folder.getParentDirectory();
    if (! company.isDirectory() && ! company.createDirectory().wasOk())
        return;

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        const auto fileName = file.getFileName();
        if (! fileName.contains (extension))
            continue;

        juce::String text;
        if (! PresetInput::readText (file, text))
            continue;

        const auto name = PresetNames::upperCase (fileName.dropLastCharacters (extension.length() + 1));
        auto preset = readPresetDocument (text, name, userGroup, true, defaultState);
        if (preset == nullptr)
            continue;

        preset->sourceFile = file;
        if (favouriteFiles.count (file.getFullPathName()) > 0)
            preset->setFavourite (true);

        restoreAbsentFavourite (*preset);
        if (currentFile != juce::File() && file == currentFile)
            currentPreset = preset.get();

        presets.push_back (std::move (preset));
    }

    sortPresets();
}
