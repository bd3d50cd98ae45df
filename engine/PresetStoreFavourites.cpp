#include "PresetStore.h"

#include "PresetNames.h"

#include <algorithm>
#include <unordered_map>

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
    // the last line end, a name with a "/"), which names no preset. The line splits at a "/" as
    // the lines split at line ends: the double quote groups, so a "/" between two of them does not
    // split. Read for every line of a file that only grows, so without an array per line.
    bool readLine (const juce::String& line, juce::String& group, juce::String& name)
    {
        const auto start = line.getCharPointer();
        auto separator = start;
        bool separated = false;
        bool quoted = false;

        for (auto p = start; ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c == '"')
            {
                quoted = ! quoted;
            }
            else if (c == '/' && ! quoted)
            {
                if (separated)
                    return false;

                separated = true;
                separator = p;
            }
        }

        if (! separated)
            return false;

        group = juce::String (start, separator);
        name = juce::String (separator + 1);
        return true;
    }

    // The name upper-cased as PresetNames does; a name already in upper case, as the names this
    // version writes are, is handed back as it is rather than built again.
    juce::String upperCased (const juce::String& name)
    {
        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            if (PresetNames::upperCase (*p) != *p)
                return PresetNames::upperCase (name);

        return name;
    }
}

PresetStore::FavouriteKey PresetStore::favouriteKey (const juce::String& group, const juce::String& name)
{
    // A line written where the host had left the C library's locale at "C" may hold CAFé for the
    // preset now named CAFÉ: both are upper-cased as names are, so they meet.
    return { upperCased (group), upperCased (name) };
}

PresetStore::FavouriteKey PresetStore::favouriteKey (const Preset& preset)
{
    return favouriteKey (preset.group->name, preset.name);
}

bool PresetStore::isSyncedFavourite (const Preset& preset) const
{
    return preset.group != nullptr && syncedFavourites.count (favouriteKey (preset)) > 0;
}

bool PresetStore::hasFavouriteChanges() const
{
    const juce::ScopedLock sl (lock);

    return std::any_of (presets.begin(), presets.end(), [this] (const auto& preset)
    {
        return preset->group != nullptr && preset->favourite != isSyncedFavourite (*preset);
    });
}

void PresetStore::setFavourite (Preset& preset, bool on)
{
    const juce::ScopedLock sl (lock);
    preset.setFavourite (on);
}

juce::String PresetStore::withFavouriteChanges (const juce::String& text) const
{
    const juce::ScopedLock sl (lock);

    // Where the preset each key names stands in the preset list: the first such preset.
    std::unordered_map<FavouriteKey, int, FavouriteKeyHash> positions;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i]->group != nullptr)
            positions.emplace (favouriteKey (*presets[i]), static_cast<int> (i));

    // A line as the merge places it: the preset it names, if any, by its key (upper-cased once
    // here and only compared from then on), where that preset stands in the preset list (-1 when
    // not here), and its name as written.
    struct Line
    {
        juce::String text;
        bool namesPreset = false;
        FavouriteKey key;
        juce::String name;
        int position = -1;
    };

    std::vector<Line> lines;
    const auto addLine = [&] (size_t at, const juce::String& lineText)
    {
        Line line { lineText };
        juce::String group;
        if (readLine (lineText, group, line.name))
        {
            line.namesPreset = true;
            line.key = favouriteKey (group, line.name);
            const auto found = positions.find (line.key);
            line.position = found != positions.end() ? found->second : -1;
        }

        lines.insert (lines.begin() + static_cast<std::ptrdiff_t> (at), std::move (line));
    };

    auto texts = linesOf (text);
    if (text.endsWith ("\n"))
        texts.remove (texts.size() - 1);

    for (const auto& lineText : texts)
        addLine (lines.size(), lineText);

    bool changed = false;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = *presets[i];
        if (preset.group == nullptr)
            continue;

        const auto key = favouriteKey (preset);
        if (preset.favourite == (syncedFavourites.count (key) > 0))
            continue;

        changed = true;

        // Only this preset's lines change; every other line, one this version does not
        // understand included, stays as it is where it is.
        lines.erase (std::remove_if (lines.begin(), lines.end(), [&] (const Line& line) { return line.namesPreset && line.key == key; }),
                     lines.end());

        if (! preset.favourite)
            continue;

        // In the order of the preset list: before the first line of a preset that comes after this
        // one there; a line of a preset not here (a user preset of another instance, or on a drive
        // not mounted) is placed by its name, as the list sorts names.
        size_t place = lines.size();
        for (size_t l = 0; l < lines.size(); ++l)
        {
            const auto& line = lines[l];
            if (line.namesPreset && (line.position >= 0 ? line.position > static_cast<int> (i) : line.name.compare (preset.name) > 0))
            {
                place = l;
                break;
            }
        }

        addLine (place, favouriteLine (preset.group->name, preset.name));
    }

    if (! changed)
        return text;

    if (lines.empty())
        return {};

    juce::StringArray merged;
    merged.ensureStorageAllocated (static_cast<int> (lines.size()));
    for (const auto& line : lines)
        merged.add (line.text);

    return merged.joinIntoString ("\n") + "\n";
}

void PresetStore::applyFavouritesText (const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    syncedFavourites.clear();
    absentFavourites.clear();

    std::vector<FavouriteKey> lineKeys;
    for (const auto& line : linesOf (text))
    {
        juce::String group, name;
        if (readLine (line, group, name))
            lineKeys.push_back (favouriteKey (group, name));
    }

    syncedFavourites.insert (lineKeys.begin(), lineKeys.end());

    std::unordered_set<FavouriteKey, FavouriteKeyHash> present;
    for (const auto& preset : presets)
    {
        if (preset->group == nullptr)
            continue;

        const auto key = favouriteKey (*preset);
        present.insert (key);

        const bool marked = syncedFavourites.count (key) > 0;
        if (preset->favourite != marked)
            preset->setFavourite (marked);
    }

    // The lines of presets that are not here mark their presets when a scan finds them.
    for (const auto& key : lineKeys)
        if (present.count (key) == 0)
            absentFavourites.insert (key);
}

void PresetStore::restoreAbsentFavourite (Preset& preset)
{
    if (preset.group == nullptr)
        return;

    const auto found = absentFavourites.find (favouriteKey (preset));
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

    auto key = favouriteKey (preset);
    if (absentFavourites.count (key) == 0)
        absentFavourites.insert (std::move (key));
}
