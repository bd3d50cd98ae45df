#include "PresetStore.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace
{
    // The presets of the favourites text are named by their group's name and their own.
    juce::String favouriteLine (const juce::String& group, const juce::String& name)
    {
        return group + "/" + name;
    }

    std::string_view bytesOf (const juce::String& text)
    {
        return text.toRawUTF8();
    }

    struct KeyHash
    {
        size_t operator() (const FavouriteLines::Key& key) const noexcept { return static_cast<size_t> (key.hash); }
    };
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

    // The presets whose marks changed, each with its key; most merges have one.
    std::vector<std::pair<size_t, FavouriteLines::Key>> changes;
    {
        FavouriteLines::Key key;
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i]->group != nullptr && presets[i]->favourite != isSyncedFavourite (*presets[i], key))
                changes.emplace_back (i, key);
    }

    if (changes.empty())
        return lines;

    // A line this merge puts in, with what the placing of later ones asks of it.
    struct NewLine
    {
        size_t before;
        juce::String text;
        bool namesPreset = false;
        FavouriteLines::Key key;
        std::string name; // as written
        int position = -1;
    };

    // The line of each change that marks its preset, made first so that the presets the new lines
    // name are found in the one pass over the presets below.
    std::vector<NewLine> newLines (changes.size());
    std::unordered_map<FavouriteLines::Key, int, KeyHash> newLinePositions;
    for (size_t c = 0; c < changes.size(); ++c)
    {
        const auto& preset = *presets[changes[c].first];
        if (! preset.favourite)
            continue;

        auto& line = newLines[c];
        line.text = favouriteLine (preset.group->name, preset.name);
        line.namesPreset = FavouriteLines::keyOfLine (bytesOf (line.text), line.key);
        line.name = std::string (FavouriteLines::nameOfLine (bytesOf (line.text)));
        if (line.namesPreset)
            newLinePositions.emplace (line.key, -1);
    }

    // Where the preset a line names stands in the preset list (the first such preset), -1 when not
    // here; the lines' keys are looked up once per preset, not once per line.
    const auto count = lines->mergedLineCount();
    std::vector<int> linePositions (count, -1);
    {
        FavouriteLines::Key key;
        for (size_t i = 0; i < presets.size(); ++i)
        {
            if (presets[i]->group == nullptr)
                continue;

            key.assign (presets[i]->group->name, presets[i]->name);
            lines->forEachLineOf (key, [&] (size_t line)
            {
                if (line < count && linePositions[line] < 0)
                    linePositions[line] = static_cast<int> (i);
            });

            if (! newLinePositions.empty())
            {
                const auto found = newLinePositions.find (key);
                if (found != newLinePositions.end() && found->second < 0)
                    found->second = static_cast<int> (i);
            }
        }
    }

    for (auto& line : newLines)
        if (line.namesPreset)
            line.position = newLinePositions.at (line.key);

    std::vector<bool> removed (count, false);
    std::vector<size_t> removedLines;
    std::vector<NewLine> added; // in the order they stand in the merged text

    for (size_t c = 0; c < changes.size(); ++c)
    {
        const auto i = changes[c].first;
        const auto& key = changes[c].second;
        const auto& preset = *presets[i];

        // Only this preset's lines change; every other line, one this version does not
        // understand included, stays as it is where it is.
        lines->forEachLineOf (key, [&] (size_t line)
        {
            if (line < count && ! removed[line])
            {
                removed[line] = true;
                removedLines.push_back (line);
            }
        });
        added.erase (std::remove_if (added.begin(), added.end(), [&] (const NewLine& line) { return line.namesPreset && line.key == key; }),
                     added.end());

        if (! preset.favourite)
            continue;

        // In the order of the preset list: before the first line of a preset that comes after this
        // one there; a line of a preset not here (a user preset of another instance, or on a drive
        // not mounted) is placed by its name, as the list sorts names.
        const auto name = bytesOf (preset.name);
        const auto comesAfter = [&] (int position, std::string_view lineName)
        {
            if (position >= 0)
                return position > static_cast<int> (i);

            // Byte for byte, as std::string_view compares; the first byte settles most lines, and
            // this runs over every line of a long text.
            if (! lineName.empty() && ! name.empty() && lineName.front() != name.front())
                return static_cast<unsigned char> (lineName.front()) > static_cast<unsigned char> (name.front());

            return lineName.compare (name) > 0;
        };

        auto& line = newLines[c];

        // The merged text in order: the new lines placed before a line, then that line.
        const auto place = [&]() -> size_t
        {
            size_t next = 0;
            for (size_t l = 0; l < count; ++l)
            {
                for (; next < added.size() && added[next].before == l; ++next)
                {
                    if (added[next].namesPreset && comesAfter (added[next].position, added[next].name))
                    {
                        line.before = l;
                        return next;
                    }
                }

                if (! removed[l] && lines->namesPreset (l) && comesAfter (linePositions[l], lines->name (l)))
                {
                    line.before = l;
                    return next;
                }
            }

            for (; next < added.size(); ++next)
            {
                if (added[next].namesPreset && comesAfter (added[next].position, added[next].name))
                {
                    line.before = count;
                    return next;
                }
            }

            line.before = count;
            return added.size();
        }();

        added.insert (added.begin() + static_cast<std::ptrdiff_t> (place), std::move (line));
    }

    std::sort (removedLines.begin(), removedLines.end());

    std::vector<FavouriteLines::Insertion> insertions;
    insertions.reserve (added.size());
    for (const auto& line : added)
        insertions.push_back ({ line.before, line.text });

    return lines->spliced (removedLines, insertions);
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
