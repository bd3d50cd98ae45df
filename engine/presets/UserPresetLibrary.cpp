/*
 * Keeps, per folder path, the listings of the last scan keyed by file name, and the sorted presets
 * built from them. scan lists the folder, reuses each listing whose stamp is unchanged, reads the
 * rest through read, and rebuilds and sorts the list only when something changed. The mutex guards
 * the folder map; the read counter is atomic, so filesRead needs no lock.
 */
#include "UserPresetLibrary.h"

#include "FolderListing.h"
#include "PresetInput.h"
#include "PresetNames.h"
#include "PresetParser.h"
#include "UserPresetFiles.h"

#include <algorithm>

// Constructed on the first call, and C++ makes that initialisation happen once even when several
// threads call at once.
UserPresetLibrary& UserPresetLibrary::processWide()
{
    // Destroyed when the module is unloaded, after its last instance.
    static UserPresetLibrary library;
    return library;
}

// Example: "pad.xml" and "Pad.xml" both list as "PAD", so their file names decide, and "Pad.xml"
// comes first because 'P' sorts before 'p'.
bool UserPresetLibrary::listedBefore (const Listing& a, const Listing& b)
{
    if (const int order = a->name.compare (b->name); order != 0)
        return order < 0;

    return a->file.getFileName().compare (b->file.getFileName()) < 0;
}

UserPresetLibrary::Listing UserPresetLibrary::read (const juce::File& file, const juce::String& extension,
                                                    const FileStamp& stamp)
{
    ++reads;
    juce::String text;
    const auto document = PresetInput::readText (file, text) ? PresetInput::parseXml (text) : nullptr;

    // The name comes from the file's name, the categories from the document's root element.
    auto listing = std::make_shared<UserPresetListing>();
    listing->file = file;
    // Drops the dot and the extension: "Warm.preset" with extension "preset" loses 7 characters
    // and lists as "WARM".
    listing->name = PresetNames::upperCase (file.getFileName().dropLastCharacters (extension.length() + 1));
    listing->stamp = stamp;
    // A file that cannot be read or parsed still gets a listing with its stamp, so scan does not
    // read it again until it changes.
    listing->isPreset = document != nullptr;
    if (document != nullptr)
        listing->categories = PresetParser::readCategories (document->getFirstChildElement());

    return listing;
}

UserPresetLibrary::Scan UserPresetLibrary::scan (const juce::File& folderFile, const juce::String& extension)
{
    // Listed and read under the lock, so that instances created at once on several threads read
    // each file once between them.
    const std::lock_guard<std::mutex> guard (mutex);
    auto& folder = folders[folderFile.getFullPathName()];
    const auto files = FolderListing::regularFiles (folderFile, extension, true);

    std::unordered_map<std::string, Listing> byName;
    byName.reserve (files.entries.size());
    // No list yet means this is the folder's first scan, which must build a list even when the
    // folder has no files.
    bool changed = folder.presets == nullptr;
    int unreadableNames = files.unreadableNames;

    for (const auto& entry : files.entries)
    {
        if (! UserPresetFiles::canBeListed (entry.name))
        {
            ++unreadableNames;
            continue;
        }

        const auto known = folder.byName.find (entry.name);
        if (known != folder.byName.end() && known->second->stamp == entry.stamp)
        {
            byName.emplace (entry.name, known->second);
            continue;
        }

        changed = true;
        const auto file = folderFile.getChildFile (juce::String::fromUTF8 (entry.name.data(), static_cast<int> (entry.name.size())));
        byName.emplace (entry.name, read (file, extension, entry.stamp));
    }

    // Only deletions can go unseen by the loop: every name kept was already known, so a smaller
    // count means some file was removed.
    changed = changed || byName.size() != folder.byName.size();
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

    return { folder.presets, unreadableNames };
}
