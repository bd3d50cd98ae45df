#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The "favorites" text of the settings file, split into its lines once and matched from then on
// without a string per line. A text that only grows (lines of presets that are not here are kept)
// holds thousands of lines; every instance of the process shares one reading of the text, read
// only, and a browser shown or a star clicked on an unchanged file reads no line again.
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

    // A preset's key. assign reuses the buffer, so matching allocates nothing once it has grown to
    // a name's size.
    struct Key
    {
        std::string bytes;       // GROUP "/" NAME, upper-cased
        uint32_t groupBytes = 0; // where the group ends in bytes
        uint64_t hash = 0;

        void assign (const juce::String& group, const juce::String& name);
        bool operator== (const Key& other) const noexcept { return groupBytes == other.groupBytes && bytes == other.bytes; }
    };

    // The key of the preset a single line names, read as a line of a text is; false when the line
    // names no preset.
    static bool keyOfLine (std::string_view line, Key& key);

    // The name a single line gives its preset, as written; empty when the line names none.
    static std::string_view nameOfLine (std::string_view line);

    const juce::String& text() const noexcept { return wholeText; }
    size_t size() const noexcept { return lines.size(); }

    // The lines that count for a merge: every line but the empty rest after a final line end.
    size_t mergedLineCount() const noexcept { return endsWithLineEnd && ! lines.empty() ? lines.size() - 1 : lines.size(); }

    bool namesPreset (size_t line) const noexcept { return lines[line].namesPreset; }
    std::string_view lineText (size_t line) const noexcept;
    std::string_view name (size_t line) const noexcept; // as written, not upper-cased

    bool contains (const Key& key) const noexcept;

    // Calls visit with the index of every line that names the key's preset, in no set order.
    template <typename Visit>
    void forEachLineOf (const Key& key, Visit&& visit) const
    {
        if (index.empty())
            return;

        const auto mask = index.size() - 1;
        for (auto slot = static_cast<size_t> (key.hash) & mask; index[slot] != 0; slot = (slot + 1) & mask)
        {
            const auto line = index[slot] - 1;
            if (matches (lines[line], key))
                visit (static_cast<size_t> (line));
        }
    }

    // The same lines with those in removed (ascending, each once) left out and the new lines put
    // in, each before the line its place names (mergedLineCount() for after the last), in the order
    // given; the text joins the lines with line ends and ends with one, or is empty when no line is
    // left. The kept lines are not read again: a change costs little per line of a long text.
    struct Insertion
    {
        size_t before;
        juce::String line;
    };
    std::shared_ptr<const FavouriteLines> spliced (const std::vector<size_t>& removed, const std::vector<Insertion>& insertions) const;

private:
    FavouriteLines() = default;

    // Makes the reading the one that of() hands out for its text.
    static std::shared_ptr<const FavouriteLines> remember (std::shared_ptr<const FavouriteLines> lines);

    // Trivial, so a run of lines is copied as one block of bytes; made with {} to start at zero.
    struct Line
    {
        uint32_t start;  // in the text's UTF-8 bytes
        uint32_t length;
        // In upperCasedKeys, for a line not in upper case; for any other line where the next such
        // key starts, so the keys of a run of lines are the bytes from its first line's keyStart on.
        uint32_t keyStart;
        uint32_t keyLength;
        uint32_t groupBytes; // of the key: an upper case may be shorter or longer in bytes
        uint32_t nameStart;  // in the line, as written
        uint64_t hash;
        bool namesPreset;
        bool keyInText; // the key is the line itself
    };

    std::string_view keyOf (const Line& line) const noexcept;
    void readLine (Line& line);
    void buildIndex();
    bool spliceIndex (const FavouriteLines& from, const std::vector<size_t>& removed, const std::vector<size_t>& places,
                      const std::vector<size_t>& inserted);
    bool matches (const Line& line, const Key& key) const noexcept;

    juce::String wholeText;
    const char* bytes = nullptr;
    size_t byteCount = 0;
    bool endsWithLineEnd = false;
    std::vector<Line> lines;
    std::string upperCasedKeys; // the keys of the lines that are not already in upper case, in line order
    std::vector<uint32_t> index; // open addressing: line + 1, or 0 for a free slot
    size_t namedLines = 0;       // the lines in index
};
