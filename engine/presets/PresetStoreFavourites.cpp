#include "PresetStore.h"

#include <algorithm>

namespace
{
    // The place in the preset list of the first preset here that each line of the text names; -1
    // for a line that names none.
    std::vector<int> linePositions (const FavouriteLines& lines, const std::vector<std::unique_ptr<Preset>>& presets)
    {
        std::vector<int> positions (lines.mergedLineCount(), -1);

        FavouriteLines::Key key;
        for (size_t i = 0; i < presets.size(); ++i)
        {
            if (presets[i]->group == nullptr)
                continue;

            key.assign (presets[i]->group->name, presets[i]->name);
            lines.forEachLineOf (key, [&] (size_t line)
            {
                if (line < positions.size() && positions[line] < 0)
                    positions[line] = static_cast<int> (i);
            });
        }

        return positions;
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

std::vector<FavouriteLines::Change> PresetStore::favouriteChanges() const
{
    const juce::ScopedLock sl (lock);

    std::vector<FavouriteLines::Change> changes;
    FavouriteLines::Key key;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = *presets[i];
        if (preset.group == nullptr || preset.favourite == isSyncedFavourite (preset, key))
            continue;

        key.assign (preset.group->name, preset.name);
        const auto line = preset.group->name + "/" + preset.name;
        changes.push_back ({ key, line, line.getNumBytesAsUTF8() - preset.name.getNumBytesAsUTF8(), static_cast<int> (i), preset.favourite });
    }

    return changes;
}

std::shared_ptr<const FavouriteLines> PresetStore::withFavouriteChanges (const std::shared_ptr<const FavouriteLines>& lines) const
{
    const juce::ScopedLock sl (lock);

    const auto changes = favouriteChanges();
    if (changes.empty())
        return lines;

    // Each new line goes in at its preset's place in the preset list's order; a line of a preset
    // that is not here (a user preset of another instance, or on a drive not mounted) is placed
    // by its name, as the list sorts names.
    return lines->merged (changes, linePositions (*lines, presets));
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
