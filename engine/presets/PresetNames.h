#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Preset names are held, shown, searched and matched in upper case. Every upper-casing of a name
// goes through here. It never asks the C library: towupper (behind juce::String::toUpperCase)
// follows the process's locale, which one host sets and another leaves at "C", where "Café"
// would stay CAFé and no longer match the CAFÉ another host saved.
//
// The mapping is Unicode's simple upper-case mapping, one code point for one, for Basic Latin,
// Latin-1 Supplement, Latin Extended-A and -B, Latin Extended Additional, Greek and Coptic,
// Cyrillic and Cyrillic Supplement; every other code point stays as it is. One for one keeps a
// name's length, and "ß" stays "ß" (its full mapping "SS" would make "Straße" and "STRASSE" one
// preset, though they are two files on every file system, and on Windows, whose file names
// ignore case by a one-for-one table, "STRASSE" would no longer reach the file "Straße"). The
// mapping is idempotent, so a name held in upper case finds itself again; on Linux, where file
// names tell case apart, a user preset goes back to its file by the file it was read from, never
// by its upper-case name.
namespace PresetNames
{
    juce::juce_wchar upperCase (juce::juce_wchar character) noexcept;
    juce::String upperCase (const juce::String& name);

    // Appends the upper case of the UTF-8 bytes from start to end. A byte that starts no
    // well-formed sequence (a stray or cut one) stays as it is and is passed alone.
    void appendUpperCase (std::string& out, const char* start, const char* end);

    // The end of the text's UTF-8 bytes. JUCE's getNumBytesAsUTF8 counts the bytes of the
    // characters it decodes, which for a byte that is not UTF-8 is not the number of bytes held.
    const char* endOf (const juce::String& text) noexcept;

    // The two names are the same preset name: equal once upper-cased.
    bool same (const juce::String& a, const juce::String& b);

    // The name holds the text, both upper-cased; every name holds an empty text.
    bool contains (const juce::String& name, const juce::String& text);

    // Unicode's white space (spaces of every width, the no-break spaces, tabs and line breaks),
    // told by a fixed table rather than by the locale, as upper-casing is.
    bool isWhiteSpace (juce::juce_wchar character) noexcept;

    // The name without white space at either end: a typed name is checked, compared and saved
    // this way, so "My Sweep " is the preset "My Sweep", not a second one that looks the same.
    juce::String trimmed (const juce::String& name);
}
