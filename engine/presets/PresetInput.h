#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>

// Guarded reading of everything that comes from outside: state chunks, preset files, archive
// entries and the settings file. JUCE's XML parser recurses once per nesting level and expands
// entities declared in a document type, so a hostile document could exhaust the stack or memory;
// documents are size-limited and checked before they reach it.
namespace PresetInput
{
    // Far above any document we write (a preset or a state is a few kilobytes).
    constexpr size_t maxDocumentBytes = 1u << 20;
    constexpr int maxNestingDepth = 64;

    // False for a document nested deeper than maxNestingDepth, one that declares entities or one
    // with a processing instruction other than the leading XML declaration.
    bool isSafeToParse (const char* utf8, size_t numBytes);

    // True when the bytes are well-formed UTF-8: no overlong forms, surrogates, values beyond
    // Unicode or cut-off sequences.
    bool isStrictUtf8 (const char* text, size_t numBytes);

    // The length in bytes of the well-formed UTF-8 sequence that starts at text, its code point
    // in codePoint; 0 when none starts there (a stray or cut sequence, or text at end). Never
    // reads at or past end.
    size_t utf8SequenceAt (const char* text, const char* end, uint32_t& codePoint) noexcept;

    // The document's root element, or null when the text is unsafe or not well-formed XML.
    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    // Reads at most maxDocumentBytes + 1 bytes; false when the stream holds more than the limit.
    // The text holds the bytes as they were read, UTF-8 or not: it is for parseXml, which checks them.
    bool readText (juce::InputStream& stream, juce::String& text);

    // Reads a regular file of at most maxDocumentBytes; false for anything else (folders, pipes,
    // devices, over-long files), which could otherwise block or exhaust memory.
    bool readText (const juce::File& file, juce::String& text);

    bool isRegularFile (const juce::File& file);

    // The XML element held in a host state chunk (magic, length, text, zero byte), or null.
    std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);

    // True when a value read from outside is a finite number a host parameter can hold. Texts
    // are read by ValueText, never by JUCE, so an absurd exponent is refused before JUCE sees it.
    bool isFiniteValue (const juce::var& value);

    // Replaces every "value" of a "PARAM" child that is not a finite number (NaN, infinity, an
    // absurd exponent, a text that is no number) by that parameter's value in defaults.
    void replaceNonFiniteValues (juce::ValueTree& state, const juce::ValueTree& defaults);
}
