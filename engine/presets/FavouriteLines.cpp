#include "FavouriteLines.h"

#include "PresetNames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace
{
    // Where the line starting at start ends: the first line end outside double quotes, or the end.
    const char* endOfLine (const char* start, const char* end) noexcept
    {
        bool quoted = false;
        for (auto p = start; p != end; ++p)
        {
            if (*p == '"')
                quoted = ! quoted;
            else if (*p == '\n' && ! quoted)
                return p;
        }

        return end;
    }

    // The "/" between group and name: the line's one "/" outside double quotes; null for a line that
    // names no preset.
    const char* separatorOf (const char* start, const char* end) noexcept
    {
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

    void assignKey (std::string& key, const char* group, const char* groupEnd, const char* name, const char* nameEnd)
    {
        key.clear();
        PresetNames::appendUpperCase (key, group, groupEnd);
        key.push_back ('\0');
        PresetNames::appendUpperCase (key, name, nameEnd);
    }
}

void FavouriteLines::Key::assign (const juce::String& group, const juce::String& name)
{
    assignKey (bytes, group.toRawUTF8(), PresetNames::endOf (group), name.toRawUTF8(), PresetNames::endOf (name));
}

std::shared_ptr<const FavouriteLines> FavouriteLines::of (const juce::String& text)
{
    // The process's last readings, the latest first: one per settings file in practice. Instances
    // read the file on their own threads now and then (a host's state calls), so they are handed
    // out under a mutex.
    static std::mutex mutex;
    static std::array<std::shared_ptr<const FavouriteLines>, 4> lastReadings;

    const std::lock_guard<std::mutex> held (mutex);
    auto found = std::find_if (lastReadings.begin(), lastReadings.end(), [&text] (const auto& reading)
    {
        return reading != nullptr && std::strcmp (reading->bytes, text.toRawUTF8()) == 0;
    });

    if (found == lastReadings.end())
    {
        found = lastReadings.end() - 1;
        *found = std::make_shared<const FavouriteLines> (text);
    }

    std::rotate (lastReadings.begin(), found, found + 1);
    return lastReadings.front();
}

FavouriteLines::FavouriteLines (const juce::String& text)
    : wholeText (text), bytes (wholeText.toRawUTF8())
{
    const char* const end = PresetNames::endOf (wholeText);
    std::string key;
    firstLineOfKey.reserve (static_cast<size_t> (std::count (bytes, end, '\n')) + 1);

    // Split as juce::StringArray::addTokens splits at "\n" with '"' for quotes: no line in an empty
    // text, and an empty line after a final line end.
    for (auto start = bytes; start != end;)
    {
        const auto lineEnd = endOfLine (start, end);
        const auto* separator = separatorOf (start, lineEnd);
        const auto index = static_cast<uint32_t> (lines.size());

        lines.push_back ({ static_cast<uint32_t> (start - bytes), static_cast<uint32_t> (lineEnd - start),
                           separator != nullptr ? static_cast<uint32_t> (separator + 1 - start) : 0, separator != nullptr });
        nextLineOfKey.push_back (noLine);

        if (separator != nullptr)
        {
            assignKey (key, start, separator, separator + 1, lineEnd);
            const auto [slot, isNew] = firstLineOfKey.try_emplace (key, index);
            if (! isNew)
            {
                nextLineOfKey[index] = slot->second;
                slot->second = index;
            }
        }

        if (lineEnd == end)
            break;

        start = lineEnd + 1;
        endsWithLineEnd = start == end;
        if (endsWithLineEnd)
        {
            lines.push_back ({ static_cast<uint32_t> (end - bytes), 0, 0, false });
            nextLineOfKey.push_back (noLine);
        }
    }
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

bool FavouriteLines::changeOf (const juce::String& line, bool on, Change& change)
{
    const auto* start = line.toRawUTF8();
    const auto* end = PresetNames::endOf (line);
    const auto* separator = separatorOf (start, end);
    if (separator == nullptr || endOfLine (start, end) != end)
        return false;

    assignKey (change.key.bytes, start, separator, separator + 1, end);
    change.line = line;
    change.nameStart = static_cast<size_t> (separator + 1 - start);
    change.position = -1;
    change.on = on;
    return true;
}

std::shared_ptr<const FavouriteLines> FavouriteLines::merged (const std::vector<Change>& changes, const std::vector<int>& positions) const
{
    // A line of the merged text, placed by its preset's position, or by its name (as written)
    // where it has none.
    struct MergedLine
    {
        std::string_view text, name;
        int position = -1;
        bool removed = false;
    };

    std::vector<MergedLine> merged (mergedLineCount());
    for (size_t line = 0; line < merged.size(); ++line)
        merged[line] = { lineText (line), name (line), line < positions.size() ? positions[line] : -1 };

    // Only the changed presets' lines go out or come in; every other line, one this version does
    // not understand included, stays as it is where it is.
    for (const auto& change : changes)
    {
        forEachLineOf (change.key, [&] (size_t line)
        {
            if (line < merged.size())
                merged[line].removed = true;
        });
    }

    merged.erase (std::remove_if (merged.begin(), merged.end(), [] (const MergedLine& line) { return line.removed; }), merged.end());

    for (const auto& change : changes)
    {
        if (! change.on)
            continue;

        const std::string_view written (change.line.toRawUTF8());
        const MergedLine line { written, written.substr (change.nameStart), change.position };
        const auto comesAfter = [&] (const MergedLine& other)
        {
            if (other.name.empty())
                return false;

            return other.position >= 0 && line.position >= 0 ? other.position > line.position : other.name.compare (line.name) > 0;
        };

        merged.insert (std::find_if (merged.begin(), merged.end(), comesAfter), line);
    }

    std::string joined;
    for (const auto& line : merged)
        joined.append (line.text).push_back ('\n');

    return of (juce::String::fromUTF8 (joined.data(), static_cast<int> (joined.size())));
}
