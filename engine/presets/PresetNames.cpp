#include "PresetNames.h"

#include "PresetInput.h"

#include <cstring>

namespace
{
    // The lower-case letters first, first + step, ... up to last become firstUpper, firstUpper +
    // step, ...: a run of one alphabet, or the alternating capital/small pairs of the Latin and
    // Cyrillic extensions (step 2). Sorted by first.
    struct UpperCaseRun
    {
        juce::juce_wchar first;
        juce::juce_wchar last;
        juce::juce_wchar step;
        juce::juce_wchar firstUpper;
    };

    constexpr UpperCaseRun upperCaseRuns[] = {
        // Basic Latin and Latin-1 Supplement.
        { 0x0061, 0x007a, 1, 0x0041 },
        { 0x00b5, 0x00b5, 1, 0x039c }, // micro sign: Greek capital mu
        { 0x00e0, 0x00f6, 1, 0x00c0 },
        { 0x00f8, 0x00fe, 1, 0x00d8 }, // not 0x00df (sharp s, no single capital) nor 0x00f7 (division sign)
        { 0x00ff, 0x00ff, 1, 0x0178 },

        // Latin Extended-A.
        { 0x0101, 0x012f, 2, 0x0100 },
        { 0x0131, 0x0131, 1, 0x0049 }, // dotless i
        { 0x0133, 0x0137, 2, 0x0132 },
        { 0x013a, 0x0148, 2, 0x0139 },
        { 0x014b, 0x0177, 2, 0x014a },
        { 0x017a, 0x017e, 2, 0x0179 },
        { 0x017f, 0x017f, 1, 0x0053 }, // long s

        // Latin Extended-B.
        { 0x0180, 0x0180, 1, 0x0243 },
        { 0x0183, 0x0185, 2, 0x0182 },
        { 0x0188, 0x0188, 1, 0x0187 },
        { 0x018c, 0x018c, 1, 0x018b },
        { 0x0192, 0x0192, 1, 0x0191 },
        { 0x0195, 0x0195, 1, 0x01f6 },
        { 0x0199, 0x0199, 1, 0x0198 },
        { 0x019a, 0x019a, 1, 0x023d },
        { 0x019e, 0x019e, 1, 0x0220 },
        { 0x01a1, 0x01a5, 2, 0x01a0 },
        { 0x01a8, 0x01a8, 1, 0x01a7 },
        { 0x01ad, 0x01ad, 1, 0x01ac },
        { 0x01b0, 0x01b0, 1, 0x01af },
        { 0x01b4, 0x01b6, 2, 0x01b3 },
        { 0x01b9, 0x01b9, 1, 0x01b8 },
        { 0x01bd, 0x01bd, 1, 0x01bc },
        { 0x01bf, 0x01bf, 1, 0x01f7 },
        { 0x01c5, 0x01c5, 1, 0x01c4 }, // the digraphs: title case and small both to capitals
        { 0x01c6, 0x01c6, 1, 0x01c4 },
        { 0x01c8, 0x01c8, 1, 0x01c7 },
        { 0x01c9, 0x01c9, 1, 0x01c7 },
        { 0x01cb, 0x01cb, 1, 0x01ca },
        { 0x01cc, 0x01cc, 1, 0x01ca },
        { 0x01ce, 0x01dc, 2, 0x01cd },
        { 0x01dd, 0x01dd, 1, 0x018e },
        { 0x01df, 0x01ef, 2, 0x01de },
        { 0x01f2, 0x01f2, 1, 0x01f1 },
        { 0x01f3, 0x01f3, 1, 0x01f1 },
        { 0x01f5, 0x01f5, 1, 0x01f4 },
        { 0x01f9, 0x021f, 2, 0x01f8 },
        { 0x0223, 0x0233, 2, 0x0222 },
        { 0x023c, 0x023c, 1, 0x023b },
        { 0x023f, 0x0240, 1, 0x2c7e },
        { 0x0242, 0x0242, 1, 0x0241 },
        { 0x0247, 0x024f, 2, 0x0246 },

        // Greek and Coptic.
        { 0x0371, 0x0373, 2, 0x0370 },
        { 0x0377, 0x0377, 1, 0x0376 },
        { 0x037b, 0x037d, 1, 0x03fd },
        { 0x03ac, 0x03ac, 1, 0x0386 },
        { 0x03ad, 0x03af, 1, 0x0388 },
        { 0x03b1, 0x03c1, 1, 0x0391 },
        { 0x03c2, 0x03c2, 1, 0x03a3 }, // final sigma
        { 0x03c3, 0x03cb, 1, 0x03a3 },
        { 0x03cc, 0x03cc, 1, 0x038c },
        { 0x03cd, 0x03ce, 1, 0x038e },
        { 0x03d0, 0x03d0, 1, 0x0392 },
        { 0x03d1, 0x03d1, 1, 0x0398 },
        { 0x03d5, 0x03d5, 1, 0x03a6 },
        { 0x03d6, 0x03d6, 1, 0x03a0 },
        { 0x03d7, 0x03d7, 1, 0x03cf },
        { 0x03d9, 0x03ef, 2, 0x03d8 },
        { 0x03f0, 0x03f0, 1, 0x039a },
        { 0x03f1, 0x03f1, 1, 0x03a1 },
        { 0x03f2, 0x03f2, 1, 0x03f9 },
        { 0x03f3, 0x03f3, 1, 0x037f },
        { 0x03f5, 0x03f5, 1, 0x0395 },
        { 0x03f8, 0x03f8, 1, 0x03f7 },
        { 0x03fb, 0x03fb, 1, 0x03fa },

        // Cyrillic and Cyrillic Supplement.
        { 0x0430, 0x044f, 1, 0x0410 },
        { 0x0450, 0x045f, 1, 0x0400 },
        { 0x0461, 0x0481, 2, 0x0460 },
        { 0x048b, 0x04bf, 2, 0x048a },
        { 0x04c2, 0x04ce, 2, 0x04c1 },
        { 0x04cf, 0x04cf, 1, 0x04c0 },
        { 0x04d1, 0x052f, 2, 0x04d0 },

        // Latin Extended Additional.
        { 0x1e01, 0x1e95, 2, 0x1e00 },
        { 0x1e9b, 0x1e9b, 1, 0x1e60 },
        { 0x1ea1, 0x1eff, 2, 0x1ea0 },
    };
}

juce::juce_wchar PresetNames::upperCase (juce::juce_wchar character) noexcept
{
    for (const auto& run : upperCaseRuns)
    {
        if (character < run.first)
            break;

        if (character <= run.last && (character - run.first) % run.step == 0)
            return run.firstUpper + (character - run.first);
    }

    return character;
}

namespace
{
    // The character at p: a well-formed UTF-8 sequence, or else the one byte at p taken alone, so
    // text that is not valid UTF-8 is read byte by byte and never past end.
    struct Character
    {
        juce::juce_wchar value; // the code point; for a byte taken alone, the byte
        size_t bytes;
        bool wellFormed;
    };

    Character characterAt (const char* p, const char* end) noexcept
    {
        uint32_t codePoint = 0;
        if (const auto length = PresetInput::utf8SequenceAt (p, end, codePoint); length > 0)
            return { static_cast<juce::juce_wchar> (codePoint), length, true };

        return { static_cast<juce::juce_wchar> (static_cast<unsigned char> (*p)), 1, false };
    }

    juce::String textOf (const char* start, const char* end)
    {
        // The bytes as they are, a stray one included. JUCE's sized fromUTF8 copies them the same
        // way, but asserts in a debug build that they are UTF-8; its unsized forms decode them and
        // size the copy by what they decoded, which a malformed sequence can make too small.
        return { juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end) };
    }
}

const char* PresetNames::endOf (const juce::String& text) noexcept
{
    const auto* start = text.toRawUTF8();
    return start + std::strlen (start);
}

void PresetNames::appendUpperCase (std::string& out, const char* start, const char* end)
{
    for (auto p = start; p < end;)
    {
        // Most names are ASCII, where only a to z change.
        if (const auto byte = static_cast<unsigned char> (*p); byte < 0x80)
        {
            out.push_back (byte >= 'a' && byte <= 'z' ? static_cast<char> (byte - 'a' + 'A') : *p);
            ++p;
            continue;
        }

        const auto c = characterAt (p, end);
        const auto upper = c.wellFormed ? upperCase (c.value) : c.value;

        if (upper == c.value)
        {
            out.append (p, c.bytes);
        }
        else
        {
            char encoded[4];
            const auto length = juce::CharPointer_UTF8::getBytesRequiredFor (upper);
            juce::CharPointer_UTF8 (encoded).write (upper);
            out.append (encoded, length);
        }

        p += c.bytes;
    }
}

juce::String PresetNames::upperCase (const juce::String& name)
{
    std::string upper;
    appendUpperCase (upper, name.toRawUTF8(), endOf (name));
    return textOf (upper.data(), upper.data() + upper.size());
}

bool PresetNames::same (const juce::String& a, const juce::String& b)
{
    // Character by character, without making the upper-case names: a list of thousands of presets
    // is searched by name.
    auto p = a.toRawUTF8();
    auto q = b.toRawUTF8();
    const auto* const endA = endOf (a);
    const auto* const endB = endOf (b);

    for (; p < endA && q < endB;)
    {
        const auto c = characterAt (p, endA);
        const auto d = characterAt (q, endB);

        if (c.wellFormed != d.wellFormed || (c.value != d.value && (! c.wellFormed || upperCase (c.value) != upperCase (d.value))))
            return false;

        p += c.bytes;
        q += d.bytes;
    }

    return p == endA && q == endB;
}

bool PresetNames::contains (const juce::String& name, const juce::String& text)
{
    return upperCase (name).contains (upperCase (text));
}

bool PresetNames::isWhiteSpace (juce::juce_wchar c) noexcept
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a)
           || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

juce::String PresetNames::trimmed (const juce::String& name)
{
    const auto* start = name.toRawUTF8();
    const auto* const end = endOf (name);

    while (start < end && characterAt (start, end).wellFormed && isWhiteSpace (characterAt (start, end).value))
        start += characterAt (start, end).bytes;

    // The end of the last character that is not white space.
    auto last = start;
    for (auto p = start; p < end;)
    {
        const auto c = characterAt (p, end);
        p += c.bytes;
        if (! c.wellFormed || ! isWhiteSpace (c.value))
            last = p;
    }

    return textOf (start, last);
}
