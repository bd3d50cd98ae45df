#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The "favorites" text of the settings file, split into its lines once and matched from then on
// by key. A text that only grows (lines of presets that are not here are kept) holds thousands of
// lines; every instance of the process shares one reading of the text, read only, and a browser
// shown or a star clicked on an unchanged file reads no line again.
//
// The text splits into lines at line ends, a line into group and name at its one "/"; the double
// quote groups, so neither splits between two of them. A line of any other shape names no preset
// and is kept as it is. Lines and presets meet by their key: the group's and the name's upper case
// as PresetNames makes it (CAFé and CAFÉ are one key), held as UTF-8 bytes.
class FavouriteLines
{
public:
    // The lines of text; the same reading for the same text while it is among the last few texts
    // read in this process.
    static std::shared_ptr<const FavouriteLines> of (const juce::String& text);

    explicit FavouriteLines (const juce::String& text);

    // A preset's key: group and name upper-cased, with a zero byte between them, which no text
    // holds, so that no other split of the same bytes makes the same key.
    struct Key
    {
        std::string bytes;

        void assign (const juce::String& group, const juce::String& name);
        bool operator== (const Key& other) const noexcept { return bytes == other.bytes; }
    };

    // A change to one preset's lines, for merged: every line of its key taken out and, for a mark
    // (on), its line put in.
    struct Change
    {
        Key key;
        juce::String line;    // "group/name", as it is written
        size_t nameStart = 0; // where the name starts in the line's UTF-8 bytes
        int position = -1;    // the preset's place in the preset list; -1 for one that is not here
        bool on = false;
    };

    // The change of a line written as line: its key and name as a reading of the line finds them.
    // False for a line that names no preset, which no key would ever find.
    static bool changeOf (const juce::String& line, bool on, Change& change);

    // The lines with the changes made. A line put in goes before the first line that comes after
    // it: by the preset list's order where both have a place in it (positions: one per merged line,
    // -1 for a line of a preset that is not here; empty when none is), else by name. Lines that
    // name no preset stay where they are.
    std::shared_ptr<const FavouriteLines> merged (const std::vector<Change>& changes, const std::vector<int>& positions) const;

    const juce::String& text() const noexcept { return wholeText; }
    size_t size() const noexcept { return lines.size(); }

    // The lines that count for a merge: every line but the empty rest after a final line end.
    size_t mergedLineCount() const noexcept { return endsWithLineEnd && ! lines.empty() ? lines.size() - 1 : lines.size(); }

    bool namesPreset (size_t line) const noexcept { return lines[line].namesPreset; }
    std::string_view lineText (size_t line) const noexcept;
    std::string_view name (size_t line) const noexcept; // as written, not upper-cased

    bool contains (const Key& key) const { return firstLineOfKey.count (key.bytes) != 0; }

    // Calls visit with the index of every line that names the key's preset, in no set order.
    template <typename Visit>
    void forEachLineOf (const Key& key, Visit&& visit) const
    {
        const auto found = firstLineOfKey.find (key.bytes);
        if (found == firstLineOfKey.end())
            return;

        for (auto line = found->second; line != noLine; line = nextLineOfKey[line])
            visit (static_cast<size_t> (line));
    }

private:
    struct Line
    {
        uint32_t start;  // in the text's UTF-8 bytes
        uint32_t length;
        uint32_t nameStart; // in the line
        bool namesPreset;
    };

    static constexpr uint32_t noLine = UINT32_MAX;

    juce::String wholeText;
    const char* bytes = nullptr;
    bool endsWithLineEnd = false;
    std::vector<Line> lines;

    // The lines of each key as a chain: the map holds one line of the key, nextLineOfKey the next
    // line of the same key after each line (noLine at the chain's end). Copies of one line make
    // one chain, not one long run of probes.
    std::unordered_map<std::string, uint32_t> firstLineOfKey;
    std::vector<uint32_t> nextLineOfKey;
};
