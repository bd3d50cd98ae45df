#include "PresetSettings.h"

#include "PresetInput.h"

namespace
{
    constexpr juce::int64 maxFileBytes = static_cast<juce::int64> (PresetInput::maxDocumentBytes);
    constexpr juce::int64 maxUnpackedBytes = 16 * maxFileBytes;

    // JUCE's marks for its binary settings formats, plain and compressed.
    constexpr int plainMagic = static_cast<int> (juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
    constexpr int compressedMagic = static_cast<int> (juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

    bool unpacksWithinLimit (juce::FileInputStream& stream)
    {
        juce::SubregionStream body (&stream, 4, -1, false);
        juce::GZIPDecompressorInputStream unpacked (body);

        char buffer[8192];
        juce::int64 total = 0;

        for (;;)
        {
            const int n = unpacked.read (buffer, sizeof (buffer));
            if (n <= 0)
                return true;

            total += n;
            if (total > maxUnpackedBytes)
                return false;
        }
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

    bool isSafeToRead (const juce::File& location)
    {
        if (! location.exists())
            return true;

        if (! PresetInput::isRegularFile (location) || location.getSize() > maxFileBytes)
            return false;

        juce::FileInputStream stream (location);
        if (! stream.openedOk())
            return false;

        const int magic = stream.readInt();
        if (magic == plainMagic)
            return true;

        if (magic == compressedMagic)
            return unpacksWithinLimit (stream);

        juce::String text;
        return PresetInput::readText (location, text)
               && PresetInput::isSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    std::unique_ptr<juce::PropertiesFile> open (const juce::File& location, const juce::String& productName)
    {
        if (! isSafeToRead (location))
            return {};

        return std::make_unique<juce::PropertiesFile> (location, options (productName));
    }
}
