#include "PresetSettings.h"

#include "PresetInput.h"

#include <cstring>

namespace
{
    constexpr juce::int64 maxFileBytes = static_cast<juce::int64> (PresetInput::maxDocumentBytes);
    constexpr juce::int64 maxUnpackedBytes = 16 * maxFileBytes;

    // JUCE's marks for its binary settings formats, plain and compressed.
    constexpr int plainMagic = static_cast<int> (juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
    constexpr int compressedMagic = static_cast<int> (juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

    // The body of a binary settings file, unpacked; false when it unpacks beyond any size we write.
    bool readBody (juce::FileInputStream& stream, bool compressed, juce::MemoryBlock& body)
    {
        juce::SubregionStream rest (&stream, 4, -1, false);
        juce::GZIPDecompressorInputStream unpacked (rest);
        juce::InputStream& source = compressed ? static_cast<juce::InputStream&> (unpacked) : rest;

        char buffer[8192];

        for (;;)
        {
            const int n = source.read (buffer, sizeof (buffer));
            if (n <= 0)
                return true;

            body.append (buffer, static_cast<size_t> (n));
            if (static_cast<juce::int64> (body.getSize()) > maxUnpackedBytes)
                return false;
        }
    }

    // True when the body holds exactly what JUCE writes: a count, then that many pairs of
    // zero-terminated key and value texts, and nothing after them. A body cut short (truncated
    // compressed data, say) fails: JUCE would read the part before the cut and lose the rest.
    bool holdsCompleteProperties (const juce::MemoryBlock& body)
    {
        const auto* bytes = static_cast<const char*> (body.getData());
        const auto size = body.getSize();

        if (size < 4)
            return false;

        const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes));
        if (count < 0)
            return false;

        size_t position = 4;

        for (juce::int64 text = 0; text < 2 * static_cast<juce::int64> (count); ++text)
        {
            const auto* end = static_cast<const char*> (std::memchr (bytes + position, 0, size - position));
            if (end == nullptr || (text % 2 == 0 && end == bytes + position))
                return false; // cut off, or an empty key, which JUCE never writes

            position = static_cast<size_t> (end - bytes) + 1;
        }

        return position == size;
    }

    bool keepAsBackup (const juce::File& location)
    {
        return location.moveFileTo (PresetSettings::backupLocation (location));
    }
}

namespace PresetSettings
{
    juce::PropertiesFile::Options options (const juce::String& productName)
    {
        juce::PropertiesFile::Options o;
        o.applicationName = productName;
        o.filenameSuffix = ".settings";
        o.folderName = "KOVRIN/" + productName;
        o.osxLibrarySubFolder = "Application Support";
        o.commonToAllUsers = false;
        o.ignoreCaseOfKeyNames = false;
        o.doNotSave = false;
        o.millisecondsBeforeSaving = 3000;
        o.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        o.processLock = nullptr;
        return o;
    }

    bool isUsable (const juce::File& location)
    {
        if (! location.exists())
            return true;

        if (! PresetInput::isRegularFile (location) || location.getSize() > maxFileBytes)
            return false;

        juce::FileInputStream stream (location);
        if (! stream.openedOk())
            return false;

        const int magic = stream.readInt();
        if (magic == plainMagic || magic == compressedMagic)
        {
            juce::MemoryBlock body;
            return readBody (stream, magic == compressedMagic, body) && holdsCompleteProperties (body);
        }

        // XML, as far as it can be parsed safely; JUCE's own reading decides the rest.
        juce::String text;
        return PresetInput::readText (location, text)
               && PresetInput::isSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::File backupLocation (const juce::File& location)
    {
        const auto backup = location.getSiblingFile (location.getFileName() + ".bak");
        return backup.exists() ? backup.getNonexistentSibling() : backup;
    }

    std::unique_ptr<juce::PropertiesFile> open (const juce::File& location, const juce::String& productName)
    {
        // The favourite marks are the user's: a file that cannot be used is put aside before a
        // new one can replace it, never overwritten.
        if (location.exists() && ! isUsable (location) && ! keepAsBackup (location))
            return {};

        auto file = std::make_unique<juce::PropertiesFile> (location, options (productName));
        if (file->isValidFile())
            return file;

        file.reset();
        if (! keepAsBackup (location))
            return {};

        return std::make_unique<juce::PropertiesFile> (location, options (productName));
    }
}
