#include "FavouriteLines.h"

#include "PresetNames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <numeric>
#include <type_traits>

namespace
{
    // Eight bytes at a time: a long text's lines are hashed as they are read.
    uint64_t hashOf (std::string_view bytes, uint32_t groupBytes) noexcept
    {
        constexpr uint64_t multiplier = 0x9e3779b97f4a7c15ull;
        uint64_t hash = (14695981039346656037ull ^ groupBytes) + bytes.size() * multiplier;

        const char* p = bytes.data();
        auto left = bytes.size();
        for (; left >= 8; p += 8, left -= 8)
        {
            uint64_t eight;
            std::memcpy (&eight, p, sizeof (eight));
            hash = (hash ^ eight) * multiplier;
            hash ^= hash >> 32;
        }

        uint64_t rest = 0;
        std::memcpy (&rest, p, left);
        hash = (hash ^ rest) * multiplier;
        return hash ^ (hash >> 29);
    }

    constexpr uint64_t eachByte (unsigned char b) noexcept { return 0x0101010101010101ull * b; }

    // True when the bytes are ASCII without a lower-case letter, eight at a time: a byte below
    // 0x80 plus 0x80 - 'a' reaches the top bit from 'a' on, plus 0x80 - '{' from past 'z' on.
    bool isAsciiWithoutLowerCase (const char* start, const char* end) noexcept
    {
        const auto check = [] (uint64_t eight)
        {
            const auto fromA = eight + eachByte (0x80 - 'a');
            const auto pastZ = eight + eachByte (0x80 - '{');
            return (eight & eachByte (0x80)) == 0 && (fromA & ~pastZ & eachByte (0x80)) == 0;
        };

        auto p = start;
        for (; end - p >= 8; p += 8)
        {
            uint64_t eight;
            std::memcpy (&eight, p, sizeof (eight));
            if (! check (eight))
                return false;
        }

        uint64_t rest = 0;
        std::memcpy (&rest, p, static_cast<size_t> (end - p));
        return check (rest);
    }

    bool isAscii (const char* start, const char* end) noexcept
    {
        for (auto p = start; p != end; ++p)
            if (static_cast<unsigned char> (*p) >= 0x80)
                return false;

        return true;
    }

    bool hasAsciiLowerCase (const char* start, const char* end) noexcept
    {
        return std::any_of (start, end, [] (char c) { return c >= 'a' && c <= 'z'; });
    }

    // True when the bytes are their own upper case: nothing to make.
    bool isUpperCase (const char* start, const char* end)
    {
        if (isAscii (start, end))
            return ! hasAsciiLowerCase (start, end);

        for (auto p = juce::CharPointer_UTF8 (start); p.getAddress() < end; ++p)
            if (PresetNames::upperCase (*p) != *p)
                return false;

        return true;
    }

    // Appends the bytes' upper case as PresetNames makes it. Below 0x80 only a to z change; other
    // text goes through PresetNames whole, so a line's key and a preset's always agree.
    void appendUpperCase (std::string& out, const char* start, const char* end)
    {
        if (isAscii (start, end))
        {
            const auto from = out.size();
            out.append (start, end);
            for (auto i = from; i < out.size(); ++i)
                if (out[i] >= 'a' && out[i] <= 'z')
                    out[i] = static_cast<char> (out[i] - 'a' + 'A');

            return;
        }

        const auto upper = PresetNames::upperCase (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end)));
        out.append (upper.toRawUTF8());
    }

    // Where the line starting at start ends: the first line end outside double quotes, or the end.
    const char* endOfLine (const char* start, const char* end, bool& openQuote) noexcept
    {
        // Most lines hold no double quote: the first line end is theirs.
        const auto* lineEnd = static_cast<const char*> (std::memchr (start, '\n', static_cast<size_t> (end - start)));
        const auto* stop = lineEnd != nullptr ? lineEnd : end;
        if (std::memchr (start, '"', static_cast<size_t> (stop - start)) == nullptr)
        {
            openQuote = false;
            return stop;
        }

        bool quoted = false;
        for (auto p = start; p != end; ++p)
        {
            if (*p == '"')
                quoted = ! quoted;
            else if (*p == '\n' && ! quoted)
            {
                openQuote = false;
                return p;
            }
        }

        openQuote = quoted;
        return end;
    }

    // The "/" between group and name: the line's one "/" outside double quotes; null for a line that
    // names no preset.
    const char* separatorOf (const char* start, const char* end) noexcept
    {
        const auto size = static_cast<size_t> (end - start);
        if (std::memchr (start, '"', size) == nullptr)
        {
            const auto* slash = static_cast<const char*> (std::memchr (start, '/', size));
            if (slash == nullptr || std::memchr (slash + 1, '/', static_cast<size_t> (end - slash - 1)) != nullptr)
                return nullptr;

            return slash;
        }

        const char* separator = nullptr;
        bool quoted = false;

        for (auto p = start; p != end; ++p)
        {
            if (*p == '"')
            {
                quoted = ! quoted;
            }
            else if (*p == '/' && ! quoted)
            {
                if (separator != nullptr)
                    return nullptr;

                separator = p;
            }
        }

        return separator;
    }

    bool hasOpenQuote (std::string_view line) noexcept
    {
        return std::count (line.begin(), line.end(), '"') % 2 != 0;
    }
}

void FavouriteLines::Key::assign (const juce::String& group, const juce::String& name)
{
    bytes.clear();
    const auto* g = group.toRawUTF8();
    appendUpperCase (bytes, g, g + std::strlen (g));
    groupBytes = static_cast<uint32_t> (bytes.size());
    bytes.push_back ('/');
    const auto* n = name.toRawUTF8();
    appendUpperCase (bytes, n, n + std::strlen (n));
    hash = hashOf (bytes, groupBytes);
}

namespace
{
    // The process's last readings, the latest first: one per settings file in practice. Instances
    // read the file on their own threads now and then (a host's state calls), so they are handed
    // out under a mutex.
    struct LastReadings
    {
        std::mutex mutex;
        std::array<std::shared_ptr<const FavouriteLines>, 4> lines;

        // Makes the reading at index the latest.
        void bringForward (size_t index)
        {
            std::rotate (lines.begin(), lines.begin() + static_cast<std::ptrdiff_t> (index), lines.begin() + static_cast<std::ptrdiff_t> (index) + 1);
        }
    };

    LastReadings& lastReadings()
    {
        static LastReadings last;
        return last;
    }
}

std::shared_ptr<const FavouriteLines> FavouriteLines::of (const juce::String& text)
{
    auto& last = lastReadings();
    {
        const std::lock_guard<std::mutex> held (last.mutex);
        const auto isKnown = [&] (size_t i) { return i < last.lines.size() && last.lines[i] != nullptr; };

        // The same string is the same text; another string is compared byte for byte.
        for (size_t i = 0; isKnown (i); ++i)
        {
            if (last.lines[i]->wholeText.getCharPointer() == text.getCharPointer())
            {
                last.bringForward (i);
                return last.lines.front();
            }
        }

        const auto* textBytes = text.toRawUTF8();
        const auto size = std::strlen (textBytes);
        for (size_t i = 0; isKnown (i); ++i)
        {
            if (last.lines[i]->byteCount == size && std::memcmp (last.lines[i]->bytes, textBytes, size) == 0)
            {
                last.bringForward (i);
                return last.lines.front();
            }
        }
    }

    return remember (std::make_shared<const FavouriteLines> (text));
}

std::shared_ptr<const FavouriteLines> FavouriteLines::remember (std::shared_ptr<const FavouriteLines> lines)
{
    auto& last = lastReadings();
    const std::lock_guard<std::mutex> held (last.mutex);
    last.bringForward (last.lines.size() - 1);
    last.lines.front() = lines;
    return lines;
}

FavouriteLines::FavouriteLines (const juce::String& text)
    : wholeText (text), bytes (wholeText.toRawUTF8()), byteCount (std::strlen (bytes))
{
    const auto size = byteCount;
    const char* const end = bytes + size;

    // Split as juce::StringArray::addTokens splits at "\n" with '"' for quotes: no line in an empty
    // text, and an empty line after a final line end.
    if (size > 0)
    {
        for (auto start = bytes;;)
        {
            bool openQuote = false;
            const auto lineEnd = endOfLine (start, end, openQuote);

            Line line {};
            line.start = static_cast<uint32_t> (start - bytes);
            line.length = static_cast<uint32_t> (lineEnd - start);
            readLine (line);
            lines.push_back (line);

            if (lineEnd == end)
                break;

            start = lineEnd + 1;
        }

        endsWithLineEnd = end[-1] == '\n';
    }

    buildIndex();
}

std::string_view FavouriteLines::lineText (size_t line) const noexcept
{
    return { bytes + lines[line].start, lines[line].length };
}

std::string_view FavouriteLines::name (size_t line) const noexcept
{
    const auto& l = lines[line];
    return l.namesPreset ? std::string_view (bytes + l.start + l.nameStart, l.length - l.nameStart) : std::string_view();
}

std::string_view FavouriteLines::keyOf (const Line& line) const noexcept
{
    return { line.keyInText ? bytes + line.start : upperCasedKeys.data() + line.keyStart, line.keyLength };
}

bool FavouriteLines::matches (const Line& line, const Key& key) const noexcept
{
    return line.hash == key.hash && line.groupBytes == key.groupBytes && keyOf (line) == key.bytes;
}

bool FavouriteLines::contains (const Key& key) const noexcept
{
    bool found = false;
    forEachLineOf (key, [&found] (size_t) { found = true; });
    return found;
}

bool FavouriteLines::keyOfLine (std::string_view line, Key& key)
{
    const auto* separator = separatorOf (line.data(), line.data() + line.size());
    if (separator == nullptr)
        return false;

    key.bytes.clear();
    appendUpperCase (key.bytes, line.data(), separator);
    key.groupBytes = static_cast<uint32_t> (key.bytes.size());
    key.bytes.push_back ('/');
    appendUpperCase (key.bytes, separator + 1, line.data() + line.size());
    key.hash = hashOf (key.bytes, key.groupBytes);
    return true;
}

std::string_view FavouriteLines::nameOfLine (std::string_view line)
{
    const auto* separator = separatorOf (line.data(), line.data() + line.size());
    return separator != nullptr ? std::string_view (separator + 1, static_cast<size_t> (line.data() + line.size() - separator - 1))
                                : std::string_view();
}

void FavouriteLines::readLine (Line& line)
{
    const char* const start = bytes + line.start;
    const char* const end = start + line.length;
    const char* const separator = separatorOf (start, end);
    line.keyStart = static_cast<uint32_t> (upperCasedKeys.size());

    if (separator == nullptr)
        return;

    line.namesPreset = true;
    line.groupBytes = static_cast<uint32_t> (separator - start);
    line.nameStart = line.groupBytes + 1;

    // Lines this version writes are in upper case already: their key is the line itself.
    if (isAsciiWithoutLowerCase (start, end) || (isUpperCase (start, separator) && isUpperCase (separator + 1, end)))
    {
        line.keyInText = true;
        line.keyLength = line.length;
    }
    else
    {
        appendUpperCase (upperCasedKeys, start, separator);
        line.groupBytes = static_cast<uint32_t> (upperCasedKeys.size()) - line.keyStart;
        upperCasedKeys.push_back ('/');
        appendUpperCase (upperCasedKeys, separator + 1, end);
        line.keyLength = static_cast<uint32_t> (upperCasedKeys.size()) - line.keyStart;
    }

    line.hash = hashOf (keyOf (line), line.groupBytes);
}

namespace
{
    // The index's size for this many lines: at most half full, so probes stay short.
    size_t indexCapacityFor (size_t named) noexcept
    {
        size_t capacity = 8;
        while (capacity < 2 * named)
            capacity *= 2;

        return capacity;
    }
}

void FavouriteLines::buildIndex()
{
    namedLines = static_cast<size_t> (std::count_if (lines.begin(), lines.end(), [] (const Line& l) { return l.namesPreset; }));
    if (namedLines == 0)
        return;

    const auto capacity = indexCapacityFor (namedLines);
    index.assign (capacity, 0);
    const auto mask = capacity - 1;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].namesPreset)
            continue;

        auto slot = static_cast<size_t> (lines[i].hash) & mask;
        while (index[slot] != 0)
            slot = (slot + 1) & mask;

        index[slot] = static_cast<uint32_t> (i + 1);
    }
}

// The index of the text this one was spliced from, brought to this text's lines: the removed
// lines' slots freed, the lines after each splice point renumbered, the new lines put in. Removed,
// places (where lines were put in, ascending) and the lines of from are in from's numbering;
// inserted holds the new lines in this one's. False, with nothing done, when the table would change
// size or building it anew costs no more.
bool FavouriteLines::spliceIndex (const FavouriteLines& from, const std::vector<size_t>& removed, const std::vector<size_t>& places,
                                  const std::vector<size_t>& inserted)
{
    // One pass over the table per splice point: a few cost less than hashing every line again.
    constexpr size_t mostSplicePoints = 4;
    if (from.index.empty() || removed.size() + places.size() > mostSplicePoints)
        return false;

    const auto isNamed = [] (const FavouriteLines& text) { return [&text] (size_t line) { return text.lines[line].namesPreset; }; };
    const auto named = from.namedLines - static_cast<size_t> (std::count_if (removed.begin(), removed.end(), isNamed (from)))
                       + static_cast<size_t> (std::count_if (inserted.begin(), inserted.end(), isNamed (*this)));
    if (named == 0 || indexCapacityFor (named) != from.index.size())
        return false;

    index = from.index;
    namedLines = named;
    const auto mask = index.size() - 1;

    // Linear probing: a freed slot takes the next entry of its run that may stand there, and so on
    // down the run, so no probe stops short of a line that is still here.
    for (const auto line : removed)
    {
        if (! from.lines[line].namesPreset)
            continue;

        auto slot = static_cast<size_t> (from.lines[line].hash) & mask;
        while (index[slot] != line + 1)
            slot = (slot + 1) & mask;

        for (auto next = (slot + 1) & mask; index[next] != 0; next = (next + 1) & mask)
        {
            const auto home = static_cast<size_t> (from.lines[index[next] - 1].hash) & mask;
            const bool staysPut = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
            if (! staysPut)
            {
                index[slot] = index[next];
                slot = next;
            }
        }

        index[slot] = 0;
    }

    // An entry above a splice point's line moves by the lines put in there less the one removed
    // there. Taken from the last point back, an entry moved down by one stays above every earlier
    // point, so each is moved by exactly the points below it.
    std::array<std::pair<uint32_t, int>, mostSplicePoints> shifts {};
    size_t shiftCount = 0;
    const auto shiftAbove = [&] (size_t entry, int by)
    {
        for (size_t i = 0; i < shiftCount; ++i)
            if (shifts[i].first == entry)
                return void (shifts[i].second += by);

        shifts[shiftCount++] = { static_cast<uint32_t> (entry), by };
    };

    for (const auto place : places)
        shiftAbove (place, 1);
    for (const auto line : removed)
        shiftAbove (line + 1, -1);

    std::sort (shifts.begin(), shifts.begin() + static_cast<std::ptrdiff_t> (shiftCount), [] (const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < shiftCount; ++i)
    {
        const auto above = shifts[i].first;
        const auto by = static_cast<uint32_t> (shifts[i].second);
        for (auto& entry : index)
            entry += entry > above ? by : 0u;
    }

    for (const auto line : inserted)
    {
        if (! lines[line].namesPreset)
            continue;

        auto slot = static_cast<size_t> (lines[line].hash) & mask;
        while (index[slot] != 0)
            slot = (slot + 1) & mask;

        index[slot] = static_cast<uint32_t> (line + 1);
    }

    return true;
}

std::shared_ptr<const FavouriteLines> FavouriteLines::spliced (const std::vector<size_t>& removed, const std::vector<Insertion>& insertions) const
{
    static_assert (std::is_trivial_v<Line>);

    const auto count = mergedLineCount();
    jassert (std::is_sorted (removed.begin(), removed.end()) && (removed.empty() || removed.back() < count));

    // Insertions sorted by place, in the order given among those with the same place.
    std::vector<size_t> byPlace (insertions.size());
    std::iota (byPlace.begin(), byPlace.end(), size_t { 0 });
    std::stable_sort (byPlace.begin(), byPlace.end(), [&] (size_t a, size_t b) { return insertions[a].before < insertions[b].before; });
    const auto placeOf = [&] (size_t i) { return std::min (insertions[byPlace[i]].before, count); };

    const auto lineCount = count - removed.size() + insertions.size();
    if (lineCount == 0)
        return of ({});

    // A new line holding a line end would split, and a line with an open double quote would take in
    // the line end after it, when the text is read again: then it is read again here, as any reader
    // would. Of this text's lines only the last can hold an open quote, for every other one ended at
    // a line end outside quotes.
    bool readAgain = count > 0 && ! endsWithLineEnd && (removed.empty() || removed.back() != count - 1)
                     && hasOpenQuote (lineText (count - 1));

    std::vector<std::string_view> inserted;
    inserted.reserve (insertions.size());
    size_t totalBytes = count > 0 ? lines[count - 1].start + lines[count - 1].length + size_t { 1 } : 0;

    for (const auto& insertion : insertions)
    {
        inserted.emplace_back (insertion.line.toRawUTF8());
        totalBytes += inserted.back().size() + 1;
        readAgain = readAgain || inserted.back().find ('\n') != std::string_view::npos || hasOpenQuote (inserted.back());
    }

    for (const auto line : removed)
        totalBytes -= lines[line].length + size_t { 1 };

    // Every byte comes from a juce::String, so the text is JUCE's UTF-8 as it is: copied once into
    // the result's own string, not decoded and encoded again.
    std::shared_ptr<FavouriteLines> result (new FavouriteLines());
    result->wholeText.preallocateBytes (totalBytes);
    char* const out = result->wholeText.getCharPointer().getAddress();
    char* write = out;
    result->bytes = out;
    result->byteCount = totalBytes;
    result->endsWithLineEnd = true;
    result->lines.reserve (lineCount + 1);
    result->upperCasedKeys.reserve (upperCasedKeys.size());

    // The kept lines from first to end, which stand one after the other in this text and in its
    // keys: their bytes, keys and readings are copied whole and moved to their new places.
    const auto appendRun = [&] (size_t first, size_t end)
    {
        if (first == end)
            return;

        const auto& head = lines[first];
        const auto& tail = lines[end - 1];
        const size_t runBytes = tail.start + tail.length - head.start;
        std::memcpy (write, bytes + head.start, runBytes);
        write[runBytes] = '\n';

        const auto keysEnd = end < lines.size() ? lines[end].keyStart : upperCasedKeys.size();
        const auto startShift = static_cast<uint32_t> (write - out) - head.start;
        const auto keyShift = static_cast<uint32_t> (result->upperCasedKeys.size()) - head.keyStart;
        result->upperCasedKeys.append (upperCasedKeys, head.keyStart, keysEnd - head.keyStart);

        const auto from = result->lines.size();
        result->lines.insert (result->lines.end(), lines.begin() + static_cast<std::ptrdiff_t> (first), lines.begin() + static_cast<std::ptrdiff_t> (end));
        for (auto line = result->lines.begin() + static_cast<std::ptrdiff_t> (from); line != result->lines.end(); ++line)
        {
            line->start += startShift;
            line->keyStart += keyShift;
        }

        write += runBytes + 1;
    };

    std::vector<size_t> places, insertedLines;
    const auto appendInserted = [&] (std::string_view text, size_t place)
    {
        places.push_back (place);
        insertedLines.push_back (result->lines.size());

        std::memcpy (write, text.data(), text.size());
        write[text.size()] = '\n';

        Line line {};
        line.start = static_cast<uint32_t> (write - out);
        line.length = static_cast<uint32_t> (text.size());
        result->readLine (line);
        result->lines.push_back (line);
        write += text.size() + 1;
    };

    // From splice point to splice point: the kept lines up to it, the lines put in there, and past
    // a removed line.
    auto nextRemoved = removed.begin();
    size_t nextInserted = 0;
    for (size_t line = 0;;)
    {
        auto stop = count;
        if (nextInserted < byPlace.size())
            stop = std::min (stop, placeOf (nextInserted));
        if (nextRemoved != removed.end())
            stop = std::min (stop, *nextRemoved);

        appendRun (line, stop);
        line = stop;

        for (; nextInserted < byPlace.size() && placeOf (nextInserted) == line; ++nextInserted)
            appendInserted (inserted[byPlace[nextInserted]], line);

        if (line == count)
            break;

        if (nextRemoved != removed.end() && *nextRemoved == line)
        {
            ++nextRemoved;
            ++line;
        }
    }

    jassert (write == out + totalBytes);
    *write = 0;

    if (readAgain)
        return remember (std::make_shared<const FavouriteLines> (result->wholeText));

    Line rest {};
    rest.start = static_cast<uint32_t> (totalBytes);
    rest.keyStart = static_cast<uint32_t> (result->upperCasedKeys.size());
    result->lines.push_back (rest);

    if (! result->spliceIndex (*this, removed, places, insertedLines))
        result->buildIndex();

    return remember (std::move (result));
}
