#include "PresetInput.h"

#include "engine/ValueText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

namespace
{
    bool startsWith (const char* p, const char* end, const char* prefix)
    {
        const auto length = std::strlen (prefix);
        return static_cast<size_t> (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    // The position just after the first occurrence of terminator at or after p, or end.
    const char* skipPast (const char* p, const char* end, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        for (; p < end; ++p)
            if (startsWith (p, end, terminator))
                return p + length;

        return end;
    }

    // Skips a tag up to its closing '>', respecting quoted attribute values; tells whether the
    // tag closed itself ("/>").
    const char* skipTag (const char* p, const char* end, bool& selfClosing)
    {
        char quote = 0;
        char previous = 0;

        for (; p < end; ++p)
        {
            const char c = *p;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                selfClosing = previous == '/';
                return p + 1;
            }

            previous = c;
        }

        selfClosing = true;
        return end;
    }

    bool containsIgnoringCase (const char* p, const char* end, const char* word)
    {
        const auto length = std::strlen (word);
        for (; static_cast<size_t> (end - p) >= length; ++p)
        {
            size_t i = 0;
            while (i < length && std::tolower (static_cast<unsigned char> (p[i])) == std::tolower (static_cast<unsigned char> (word[i])))
                ++i;

            if (i == length)
                return true;
        }

        return false;
    }
}

namespace
{
    bool hasNoInstructionButTheDeclaration (const char* p, const char* const end)
    {
        const char* start = p;
        if (startsWith (start, end, "\xef\xbb\xbf"))
            start += 3;

        while (start < end && (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n'))
            ++start;

        const char* rest = start;
        if (startsWith (start, end, "<?xml"))
            rest = skipPast (start + 5, end, "?>");

        for (; rest + 1 < end; ++rest)
            if (rest[0] == '<' && rest[1] == '?')
                return false;

        return true;
    }
}

namespace PresetInput
{
    size_t utf8SequenceAt (const char* text, const char* end, uint32_t& codePoint) noexcept
    {
        const auto* p = reinterpret_cast<const unsigned char*> (text);
        const auto* const last = reinterpret_cast<const unsigned char*> (end);
        if (p >= last)
            return 0;

        const unsigned lead = *p;
        if (lead < 0x80)
        {
            codePoint = lead;
            return 1;
        }

        size_t extra = 0;
        uint32_t smallest = 0;

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; codePoint = lead & 0x1f; smallest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; codePoint = lead & 0x0f; smallest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; codePoint = lead & 0x07; smallest = 0x10000; }
        else                                   return 0;

        if (static_cast<size_t> (last - p) <= extra)
            return 0;

        for (size_t i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return 0;

            codePoint = (codePoint << 6) | (p[i] & 0x3f);
        }

        // Overlong forms, surrogates and values beyond Unicode.
        if (codePoint < smallest || (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
            return 0;

        return extra + 1;
    }

    bool isStrictUtf8 (const char* text, size_t numBytes)
    {
        const auto* const end = text + numBytes;
        uint32_t codePoint = 0;

        for (auto p = text; p < end;)
        {
            const auto length = utf8SequenceAt (p, end, codePoint);
            if (length == 0)
                return false;

            p += length;
        }

        return true;
    }

    bool isSafeToParse (const char* utf8, size_t numBytes)
    {
        const char* p = utf8;
        const char* const end = utf8 + numBytes;

        // JUCE's parser expands declared entities recursively and without limit.
        if (containsIgnoringCase (p, end, "<!entity"))
            return false;

        // It also loops for ever on some processing instructions ("<t><??>>"). The only one our
        // documents carry is the XML declaration at the very start; any other is refused.
        if (! hasNoInstructionButTheDeclaration (p, end))
            return false;

        int depth = 0;

        while (p < end)
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith (p, end, "<!--"))
                p = skipPast (p + 4, end, "-->");
            else if (startsWith (p, end, "<![CDATA["))
                p = skipPast (p + 9, end, "]]>");
            else if (startsWith (p, end, "<?"))
                p = skipPast (p + 2, end, "?>");
            else if (startsWith (p, end, "<!"))
                p = skipPast (p + 2, end, ">");
            else if (startsWith (p, end, "</"))
            {
                p = skipPast (p + 2, end, ">");
                depth = depth > 0 ? depth - 1 : 0;
            }
            else
            {
                bool selfClosing = false;
                p = skipTag (p + 1, end, selfClosing);

                if (! selfClosing && ++depth > maxNestingDepth)
                    return false;
            }
        }

        return true;
    }

    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
    {
        const char* utf8 = text.toRawUTF8();
        const auto numBytes = std::strlen (utf8);

        // juce::String keeps malformed UTF-8 as it came, and the parser's character stepping
        // then reads past the end of the text. JUCE's own validity check accepts five-byte
        // sequences its stepping does not, so the text must be strict UTF-8.
        if (numBytes > maxDocumentBytes || ! isStrictUtf8 (utf8, numBytes) || ! isSafeToParse (utf8, numBytes))
            return {};

        // JUCE's parser also returns what it read of a truncated document (it does not even
        // check the name of a closing tag); a document that stops short or that the parser had
        // to repair is refused rather than half applied.
        if (! text.trimEnd().endsWithChar ('>'))
            return {};

        juce::XmlDocument document (text);
        auto root = document.getDocumentElement();
        return document.getLastParseError().isEmpty() ? std::move (root) : nullptr;
    }

    bool readText (juce::InputStream& stream, juce::String& text)
    {
        juce::MemoryBlock block;
        stream.readIntoMemoryBlock (block, static_cast<size_t> (maxDocumentBytes + 1));

        if (block.getSize() > maxDocumentBytes)
            return false;

        // Copied as they are; parseXml checks them before anything decodes them.
        const auto* bytes = static_cast<const char*> (block.getData());
        text = juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + block.getSize()));
        return true;
    }

    bool isRegularFile (const juce::File& file)
    {
        // The name is UTF-8; a plain path would read it in Windows' ANSI code page.
        std::error_code error;
        return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    }

    bool readText (const juce::File& file, juce::String& text)
    {
        if (! isRegularFile (file) || file.getSize() > static_cast<juce::int64> (maxDocumentBytes))
            return false;

        juce::FileInputStream stream (file);
        return stream.openedOk() && readText (stream, text);
    }

    std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes)
    {
        constexpr int headerSize = 8;
        constexpr juce::uint32 magic = 0x21324356;

        if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
        if (length <= 0)
            return {};

        // A length beyond the block cuts the text at the block's end.
        const int available = juce::jmin (sizeInBytes - headerSize, static_cast<int> (length));
        if (static_cast<size_t> (available) > maxDocumentBytes)
            return {};

        const char* text = static_cast<const char*> (data) + headerSize;
        return parseXml (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + available)));
    }

    bool isFiniteValue (const juce::var& value)
    {
        double number = 0.0;

        if (value.isString())
        {
            // Read by our own reader first: JUCE's conversion overflows a signed int on an absurd
            // exponent. JUCE reads a text this reader accepts to the same number.
            ValueText::Number read;
            if (! ValueText::readNumber (std::string_view (value.toString().toRawUTF8()), read))
                return false;

            number = read.value;
        }
        else if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        {
            number = static_cast<double> (value);
        }
        else
        {
            return false;
        }

        // Host parameters hold floats: a double beyond their range is no value either.
        return std::isfinite (number) && std::abs (number) <= static_cast<double> (std::numeric_limits<float>::max());
    }

    void replaceNonFiniteValues (juce::ValueTree& state, const juce::ValueTree& defaults)
    {
        static const juce::Identifier idProperty ("id");
        static const juce::Identifier valueProperty ("value");

        for (auto child : state)
        {
            if (! child.hasProperty (valueProperty) || isFiniteValue (child.getProperty (valueProperty)))
                continue;

            const auto fallback = defaults.getChildWithProperty (idProperty, child.getProperty (idProperty));
            if (fallback.isValid())
                child.setProperty (valueProperty, fallback.getProperty (valueProperty), nullptr);
            else
                child.removeProperty (valueProperty, nullptr);
        }
    }
}
