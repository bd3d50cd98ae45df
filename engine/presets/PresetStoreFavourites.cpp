#include "PresetStore.h"

#include <algorithm>

namespace
{
    using Presets = std::vector<std::unique_ptr<Preset>>;

    // A line of the merged text. Its preset's place in the preset list orders the lines a merge
    // puts in: -1 for a line of a preset that is not here, which is placed by its name instead.
    struct MergedLine
    {
        std::string_view text;
        std::string_view name; // as written; empty for a line that names no preset
        int position = -1;
        bool removed = false;
    };

    // The lines of the text, each with the place of the first preset here that it names.
    std::vector<MergedLine> linesWithPositions (const FavouriteLines& lines, const Presets& presets)
    {
        std::vector<MergedLine> merged (lines.mergedLineCount());
        for (size_t line = 0; line < merged.size(); ++line)
            merged[line] = { lines.lineText (line), lines.name (line) };

        FavouriteLines::Key key;
        for (size_t i = 0; i < presets.size(); ++i)
        {
            if (presets[i]->group == nullptr)
                continue;

            key.assign (presets[i]->group->name, presets[i]->name);
            lines.forEachLineOf (key, [&] (size_t line)
            {
                if (line < merged.size() && merged[line].position < 0)
                    merged[line].position = static_cast<int> (i);
            });
        }

        return merged;
    }

    // Puts the line of presets[i] in at its place in the preset list's order: before the first
    // line of a preset that comes after it there; a line of a preset that is not here (a user
    // preset of another instance, or on a drive not mounted) is placed by its name, as the list
    // sorts names. Lines that name no preset stay where they are.
    void insertInListOrder (std::vector<MergedLine>& merged, MergedLine line, int i)
    {
        const auto comesAfter = [&] (const MergedLine& other)
        {
            if (other.name.empty())
                return false;

            return other.position >= 0 ? other.position > i : other.name.compare (line.name) > 0;
        };

        merged.insert (std::find_if (merged.begin(), merged.end(), comesAfter), line);
    }

    std::string_view bytesOf (const juce::String& text)
    {
        return text.toRawUTF8();
    }
}

bool PresetStore::isSyncedFavourite (const Preset& preset, FavouriteLines::Key& key) const
{
    if (preset.group == nullptr || syncedFavourites == nullptr)
        return false;

    key.assign (preset.group->name, preset.name);
    return syncedFavourites->contains (key);
}

bool PresetStore::hasFavouriteChanges() const
{
    const juce::ScopedLock sl (lock);

    FavouriteLines::Key key;
    return std::any_of (presets.begin(), presets.end(), [&] (const auto& preset)
    {
        return preset->group != nullptr && preset->favourite != isSyncedFavourite (*preset, key);
    });
}

void PresetStore::setFavourite (Preset& preset, bool on)
{
    const juce::ScopedLock sl (lock);
    preset.setFavourite (on);
}

std::shared_ptr<const FavouriteLines> PresetStore::withFavouriteChanges (const std::shared_ptr<const FavouriteLines>& lines) const
{
    const juce::ScopedLock sl (lock);

    std::vector<size_t> changed;
    FavouriteLines::Key key;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i]->group != nullptr && presets[i]->favourite != isSyncedFavourite (*presets[i], key))
            changed.push_back (i);

    if (changed.empty())
        return lines;

    // Only the changed presets' lines go out or come in; every other line, one this version does
    // not understand included, stays as it is where it is.
    auto merged = linesWithPositions (*lines, presets);
    for (const auto i : changed)
    {
        key.assign (presets[i]->group->name, presets[i]->name);
        lines->forEachLineOf (key, [&] (size_t line)
        {
            if (line < merged.size())
                merged[line].removed = true;
        });
    }

    merged.erase (std::remove_if (merged.begin(), merged.end(), [] (const MergedLine& line) { return line.removed; }), merged.end());

    std::vector<juce::String> added; // the texts the merged lines put in point into
    added.reserve (changed.size());
    for (const auto i : changed)
    {
        const auto& preset = *presets[i];
        if (! preset.favourite)
            continue;

        added.push_back (preset.group->name + "/" + preset.name);
        const auto text = bytesOf (added.back());
        const auto name = bytesOf (preset.name);
        insertInListOrder (merged, { text, text.substr (text.size() - name.size()), static_cast<int> (i) }, static_cast<int> (i));
    }

    std::string text;
    for (const auto& line : merged)
        text.append (line.text).push_back ('\n');

    return FavouriteLines::of (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
}

void PresetStore::applyFavourites (std::shared_ptr<const FavouriteLines> lines)
{
    const juce::ScopedLock sl (lock);

    syncedFavourites = std::move (lines);
    absentKeys.clear();

    // Every line that names a preset is absent until a preset here takes it; the others are never
    // looked up, for only lines that name a preset are found by a key.
    absentLines.assign (syncedFavourites->size(), true);

    FavouriteLines::Key key;
    for (const auto& preset : presets)
    {
        if (preset->group == nullptr)
            continue;

        key.assign (preset->group->name, preset->name);
        bool marked = false;
        syncedFavourites->forEachLineOf (key, [&] (size_t line)
        {
            marked = true;
            absentLines[line] = false;
        });

        if (preset->favourite != marked)
            preset->setFavourite (marked);
    }
}

void PresetStore::restoreAbsentFavourite (Preset& preset)
{
    if (preset.group == nullptr)
        return;

    FavouriteLines::Key key;
    key.assign (preset.group->name, preset.name);

    bool found = false;
    if (syncedFavourites != nullptr)
    {
        syncedFavourites->forEachLineOf (key, [&] (size_t line)
        {
            if (! found && absentLines[line])
            {
                absentLines[line] = false;
                found = true;
            }
        });
    }

    if (! found)
    {
        const auto kept = std::find (absentKeys.begin(), absentKeys.end(), key);
        if (kept == absentKeys.end())
            return;

        absentKeys.erase (kept);
    }

    if (! preset.favourite)
        preset.setFavourite (true);
}

void PresetStore::keepAbsentFavourite (const Preset& preset)
{
    if (preset.group == nullptr)
        return;

    FavouriteLines::Key key;
    key.assign (preset.group->name, preset.name);

    bool absent = false;
    if (syncedFavourites != nullptr)
        syncedFavourites->forEachLineOf (key, [&] (size_t line) { absent = absent || absentLines[line]; });

    if (! absent && std::find (absentKeys.begin(), absentKeys.end(), key) == absentKeys.end())
        absentKeys.push_back (std::move (key));
}
