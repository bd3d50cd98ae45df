#include "PresetStore.h"

#include "PresetNames.h"

#include <algorithm>

namespace
{
    // The presets of the favourites text are named by their group's name and their own.
    juce::String favouriteLine (const juce::String& group, const juce::String& name)
    {
        return group + "/" + name;
    }

    // The lines of a favourites text, split as they are read: the double quote groups, so a
    // separator between two of them does not split. Joined with line ends again, the lines give
    // back the text.
    juce::StringArray linesOf (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", "\"");
        return lines;
    }

    // The group and preset a line names; false for a line of any other shape (the empty text after
    // the last line end, a name with a "/"), which names no preset.
    bool readLine (const juce::String& line, juce::String& group, juce::String& name)
    {
        juce::StringArray parts;
        parts.addTokens (line, "/", "\"");
        if (parts.size() != 2)
            return false;

        group = parts[0];
        name = parts[1];
        return true;
    }

    // A line matches its preset as names match: a line written where the host had left the C
    // library's locale at "C" may hold CAFé for the preset now named CAFÉ.
    bool namesPreset (const juce::String& group, const juce::String& name, const Preset& preset)
    {
        return preset.group != nullptr && PresetNames::same (group, preset.group->name) && PresetNames::same (name, preset.name);
    }
}

bool PresetStore::FavouriteName::names (const Preset& preset) const
{
    return namesPreset (group, name, preset);
}

bool PresetStore::isSyncedFavourite (const Preset& preset) const
{
    return std::any_of (syncedFavourites.begin(), syncedFavourites.end(), [&] (const FavouriteName& f) { return f.names (preset); });
}

bool PresetStore::hasFavouriteChanges() const
{
    const juce::ScopedLock sl (lock);

    return std::any_of (presets.begin(), presets.end(), [this] (const auto& preset)
    {
        return preset->group != nullptr && preset->favourite != isSyncedFavourite (*preset);
    });
}

juce::String PresetStore::withFavouriteChanges (const juce::String& text) const
{
    const juce::ScopedLock sl (lock);

    auto lines = linesOf (text);
    const bool endsWithLineEnd = text.endsWith ("\n");
    if (endsWithLineEnd)
        lines.remove (lines.size() - 1);

    // The position in the preset list of the preset a line names, or -1 when it names none here.
    const auto positionOf = [this] (const juce::String& group, const juce::String& name)
    {
        for (size_t i = 0; i < presets.size(); ++i)
            if (namesPreset (group, name, *presets[i]))
                return static_cast<int> (i);

        return -1;
    };

    bool changed = false;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = *presets[i];
        if (preset.group == nullptr || preset.favourite == isSyncedFavourite (preset))
            continue;

        changed = true;

        // Only this preset's lines change; every other line, one this version does not
        // understand included, stays as it is where it is.
        for (int l = lines.size(); --l >= 0;)
        {
            juce::String group, name;
            if (readLine (lines[l], group, name) && namesPreset (group, name, preset))
                lines.remove (l);
        }

        if (! preset.favourite)
            continue;

        // In the order of the preset list: before the first line of a preset that comes after this
        // one there; a line of a preset not here (a user preset of another instance, or on a drive
        // not mounted) is placed by its name, as the list sorts names.
        int place = lines.size();
        for (int l = 0; l < lines.size(); ++l)
        {
            juce::String group, name;
            if (! readLine (lines[l], group, name))
                continue;

            const auto position = positionOf (group, name);
            if (position >= 0 ? position > static_cast<int> (i) : name.compare (preset.name) > 0)
            {
                place = l;
                break;
            }
        }

        lines.insert (place, favouriteLine (preset.group->name, preset.name));
    }

    if (! changed)
        return text;

    return lines.isEmpty() ? juce::String() : lines.joinIntoString ("\n") + "\n";
}

void PresetStore::applyFavouritesText (const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    syncedFavourites.clear();
    absentFavourites.clear();

    for (const auto& line : linesOf (text))
    {
        juce::String group, name;
        if (readLine (line, group, name))
            syncedFavourites.push_back ({ group, name });
    }

    for (const auto& preset : presets)
    {
        const bool marked = preset->group != nullptr && isSyncedFavourite (*preset);
        if (preset->favourite != marked)
            preset->setFavourite (marked);
    }

    // The lines of presets that are not here mark their presets when a scan finds them.
    for (const auto& favourite : syncedFavourites)
    {
        const bool present = std::any_of (presets.begin(), presets.end(), [&] (const auto& p) { return favourite.names (*p); });
        if (! present)
            absentFavourites.push_back (favourite);
    }
}

void PresetStore::restoreAbsentFavourite (Preset& preset)
{
    const auto found = std::find_if (absentFavourites.begin(), absentFavourites.end(),
                                     [&] (const FavouriteName& f) { return f.names (preset); });

    if (found == absentFavourites.end())
        return;

    if (! preset.favourite)
        preset.setFavourite (true);

    absentFavourites.erase (found);
}

void PresetStore::keepAbsentFavourite (const Preset& preset)
{
    if (preset.group == nullptr)
        return;

    const bool kept = std::any_of (absentFavourites.begin(), absentFavourites.end(), [&] (const FavouriteName& f) { return f.names (preset); });
    if (! kept)
        absentFavourites.push_back ({ preset.group->name, preset.name });
}
