// Preset names in upper case: the same in every host, whatever the C library's locale the host
// left or set.

#include "PresetTestSupport.h"

#include "engine/presets/PresetNames.h"

#include <cstring>
#include <cwctype>

namespace
{
    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    const std::vector<const char*> unicodeLocales { "C.UTF-8", "C.utf8", "en_US.UTF-8" };
}

TEST (PresetNames, UpperCaseAlikeInTheCLocaleAndInAUnicodeLocale)
{
    const struct
    {
        const char* name;
        const char* upper;
    } cases[] = {
        { "My Sweep", "MY SWEEP" },
        { "Caf\xc3\xa9", "CAF\xc3\x89" },                                                             // Café
        { "Gr\xc3\xbcn \xc3\xbc" "ber", "GR\xc3\x9cN \xc3\x9c" "BER" },                               // Grün über
        { "S\xc3\xb8ren", "S\xc3\x98REN" },                                                           // Søren
        { "\xc5\x92uvre c\xc5\x93ur", "\xc5\x92UVRE C\xc5\x92UR" },                                   // Œuvre cœur
        { "Stra\xc3\x9f" "e", "STRA\xc3\x9f" "E" },                                                   // Straße: ß stays
        { "\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\x93" "D\xc5\xb9" },                           // Łódź
        { "\xc8\x9b" "ar\xc4\x83", "\xc8\x9a" "AR\xc4\x82" },                                         // țară
        { "\xc3\xbf", "\xc5\xb8" },                                                                   // ÿ
        { "\xc4\xb1l\xc4\xb1k", "ILIK" },                                                             // ılık
        { "\xce\xbf\xce\xb4\xcf\x8c\xcf\x82", "\xce\x9f\xce\x94\xce\x8c\xce\xa3" },                   // οδός
        { "\xd1\x91\xd0\xbb\xd0\xba\xd0\xb0", "\xd0\x81\xd0\x9b\xd0\x9a\xd0\x90" },                   // ёлка
        { "CAF\xc3\x89", "CAF\xc3\x89" },                                                             // CAFÉ
        { "4bars \xe2\x98\x85 \xe9\x9f\xb3", "4BARS \xe2\x98\x85 \xe9\x9f\xb3" },                     // 4bars ★ 音
    };

    for (const bool unicode : { false, true })
    {
        const ScopedLocale locale (LC_CTYPE, unicode ? unicodeLocales : std::vector<const char*> { "C" });
        if (! locale.applied())
            GTEST_SKIP() << "no UTF-8 locale installed";

        SCOPED_TRACE (std::setlocale (LC_CTYPE, nullptr));

        for (const auto& c : cases)
        {
            const auto name = utf8 (c.name);
            const auto upper = utf8 (c.upper);
            EXPECT_EQ (PresetNames::upperCase (name), upper) << c.name;
            EXPECT_TRUE (PresetNames::same (name, upper)) << c.name;
            EXPECT_TRUE (PresetNames::contains (upper, name.substring (1))) << c.name;
        }

        // One for one: ß never becomes SS, so Straße and STRASSE stay two presets.
        EXPECT_FALSE (PresetNames::same (utf8 ("Stra\xc3\x9f" "e"), "STRASSE"));
        EXPECT_TRUE (PresetNames::contains ("4BARS", ""));
    }
}

// Unicode's simple upper-case mapping as the C library of a UTF-8 locale gives it, for every code
// point of the blocks the names support, and idempotent, so a name held upper-cased finds itself.
TEST (PresetNames, FollowTheSimpleUpperCaseMappingOfTheLatinGreekAndCyrillicBlocks)
{
    const ScopedLocale locale (LC_CTYPE, unicodeLocales);
    if (! locale.applied())
        GTEST_SKIP() << "no UTF-8 locale installed to compare with";

    const std::pair<juce::juce_wchar, juce::juce_wchar> blocks[] = {
        { 0x0000, 0x024f }, // Basic Latin, Latin-1 Supplement, Latin Extended-A and -B
        { 0x0370, 0x03ff }, // Greek and Coptic
        { 0x0400, 0x052f }, // Cyrillic, Cyrillic Supplement
        { 0x1e00, 0x1eff }, // Latin Extended Additional
    };

    for (const auto& [first, last] : blocks)
    {
        for (auto c = first; c <= last; ++c)
        {
            const auto upper = PresetNames::upperCase (c);
            EXPECT_EQ (upper, static_cast<juce::juce_wchar> (std::towupper (static_cast<wint_t> (c)))) << std::hex << "U+" << c;
            EXPECT_EQ (PresetNames::upperCase (upper), upper) << std::hex << "U+" << c;
        }
    }
}

// A typed name loses the white space at its ends, whatever the C library's locale: iswspace
// (behind juce::String::trim) knows no space beyond ASCII in the "C" locale, and the C library
// counts no no-break space in any locale.
TEST (PresetNames, TrimmedDropsUnicodeWhiteSpaceAtTheEndsOnly)
{
    const struct
    {
        const char* name;
        const char* trimmed;
    } cases[] = {
        { "My Sweep ", "My Sweep" },
        { " \t My Sweep\r\n", "My Sweep" },
        { "\xc2\xa0My Sweep\xe2\x80\xaf", "My Sweep" },                  // no-break spaces
        { "\xe3\x80\x80My Sweep\xe2\x80\x83\xe2\x80\xa8", "My Sweep" },  // ideographic, em space, line separator
        { "My  Sweep", "My  Sweep" },                                    // inside the name, kept
        { "My\xc2\xa0Sweep", "My\xc2\xa0Sweep" },
        { "Caf\xc3\xa9 ", "Caf\xc3\xa9" },
        { " \xc2\xa0 ", "" },
        { "", "" },
    };

    for (const bool unicode : { false, true })
    {
        const ScopedLocale locale (LC_CTYPE, unicode ? unicodeLocales : std::vector<const char*> { "C" });
        if (! locale.applied())
            GTEST_SKIP() << "no UTF-8 locale installed";

        SCOPED_TRACE (std::setlocale (LC_CTYPE, nullptr));

        for (const auto& c : cases)
            EXPECT_EQ (PresetNames::trimmed (utf8 (c.name)), utf8 (c.trimmed)) << c.name;
    }
}

// A name or favourites line from outside may hold bytes that are not UTF-8 (a Latin-1 file name, a
// value cut mid-sequence). Each such byte is taken alone and kept as it is, and nothing past the
// name's end is read; the characters around it are upper-cased as ever.
TEST (PresetNames, BytesThatAreNotUtf8StayAsTheyAreOneByOne)
{
    const auto raw = [] (const char* bytes)
    {
        juce::String text;
        text.appendCharPointer (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)));
        return text;
    };

    const struct
    {
        const char* name;
        const char* upper;
    } cases[] = {
        { "user/end\xe2", "USER/END\xe2" },                 // cut at the end
        { "caf\xc3x", "CAF\xc3X" },                         // cut before a letter
        { "\xc3\xa9\xe2\x98", "\xc3\x89\xe2\x98" },         // a character, then a cut one
        { "\x80" "a\xbf", "\x80" "A\xbf" },                 // stray continuation bytes
        { "\xc0\xaf" "b", "\xc0\xaf" "B" },                 // an overlong form
        { "\xed\xa0\x80" "c", "\xed\xa0\x80" "C" },         // a surrogate
        { "\xf0\x9f\x8e", "\xf0\x9f\x8e" },                 // a four-byte sequence cut short
        { "\xff" "d\xfe", "\xff" "D\xfe" },                 // bytes UTF-8 never holds
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.upper);
        const auto name = raw (c.name);
        const auto upper = PresetNames::upperCase (name);
        EXPECT_EQ (std::string (upper.toRawUTF8()), std::string (c.upper));
        EXPECT_TRUE (PresetNames::same (name, upper));
        EXPECT_TRUE (PresetNames::same (name, raw (c.upper)));
    }

    EXPECT_FALSE (PresetNames::same (raw ("a\x80"), raw ("A\x81")));
    EXPECT_FALSE (PresetNames::same (raw ("\xc3"), raw ("\xc3\xa9")));
    EXPECT_EQ (std::string (PresetNames::trimmed (raw (" \xe2\x80 ")).toRawUTF8()), "\xe2\x80");
}
