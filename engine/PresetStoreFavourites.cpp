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

    // A line matches its preset as names match: a line written where the host had left the C
    // library's locale at "C" may hold CAFé for the preset now named CAFÉ.
    bool namesPreset (const juce::String& group, const juce::String& name, const Preset& preset)
    {
        return preset.group != nullptr && PresetNames::same (group, preset.group->name) && PresetNames::same (name, preset.name);
    }
}

juce::String PresetStore::favouritesText() const
{
    const juce::ScopedLock sl (lock);

    // Favourites of presets that are not here are carried over unchanged, each in its place in
    // the preset list's name order, so a preset that comes back later is a favourite again.
    auto absent = absentFavourites.begin();
    juce::String text;

    for (const auto& preset : presets)
    {
        if (! preset->favourite || preset->group == nullptr)
            continue;

        for (; absent != absentFavourites.end() && absent->name.compare (preset->name) < 0; ++absent)
            text << absent->line << "\n";

        text << favouriteLine (preset->group->name, preset->name) << "\n";
    }

    for (; absent != absentFavourites.end(); ++absent)
        text << absent->line << "\n";

    return text;
}

void PresetStore::applyFavouritesText (const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    juce::StringArray lines;
    lines.addTokens (text, "\n", "\"");

    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens (line, "/", "\"");

        // A line of any other shape (the empty text after the last line end, a name with a "/")
        // names no preset.
        if (parts.size() != 2)
            continue;

        if (! markFavourite (parts[0], parts[1]) && ! isAbsentFavourite (parts[0], parts[1]))
            absentFavourites.push_back ({ parts[0], parts[1], line });
    }
}

bool PresetStore::markFavourite (const juce::String& group, const juce::String& name)
{
    bool found = false;

    for (const auto& preset : presets)
    {
        if (! namesPreset (group, name, *preset))
            continue;

        if (! preset->favourite)
            preset->setFavourite (true);

        found = true;
    }

    return found;
}

bool PresetStore::isAbsentFavourite (const juce::String& group, const juce::String& name) const
{
    return std::any_of (absentFavourites.begin(), absentFavourites.end(),
                        [&] (const AbsentFavourite& f) { return PresetNames::same (f.group, group) && PresetNames::same (f.name, name); });
}

void PresetStore::restoreAbsentFavourite (Preset& preset)
{
    if (preset.group == nullptr)
        return;

    const auto found = std::find_if (absentFavourites.begin(), absentFavourites.end(),
                                     [&] (const AbsentFavourite& f) { return namesPreset (f.group, f.name, preset); });

    if (found == absentFavourites.end())
        return;

    if (! preset.favourite)
        preset.setFavourite (true);

    absentFavourites.erase (found);
}

void PresetStore::keepAbsentFavourite (const Preset& preset)
{
    if (preset.group == nullptr || isAbsentFavourite (preset.group->name, preset.name))
        return;

    const AbsentFavourite favourite { preset.group->name, preset.name, favouriteLine (preset.group->name, preset.name) };

    // In name order among the others, as the text is written.
    const auto place = std::find_if (absentFavourites.begin(), absentFavourites.end(),
                                     [&] (const AbsentFavourite& f) { return f.name.compare (preset.name) > 0; });
    absentFavourites.insert (place, favourite);
}
