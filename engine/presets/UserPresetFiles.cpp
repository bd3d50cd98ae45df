#include "UserPresetFiles.h"

#include "AtomicFile.h"
#include "PresetNames.h"

#include <algorithm>
#include <filesystem>

namespace
{
    // Characters no Windows file name may hold; "/" and "\" would also make a path of the name.
    const juce::String forbiddenCharacters ("/\\:*?\"<>|");

    // Windows opens a device for these names, whatever extension follows them.
    bool isDeviceName (const juce::String& name)
    {
        const auto stem = PresetNames::upperCase (name.upToFirstOccurrenceOf (".", false, false).trimEnd());

        for (const char* device : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" })
            if (stem == device)
                return true;

        if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
        {
            const auto last = stem.getLastCharacter();
            return (last >= '0' && last <= '9') || last == 0xb9 || last == 0xb2 || last == 0xb3;
        }

        return false;
    }

    // Told by the UTF-8 bytes: each control character is one byte, and no byte of a longer
    // sequence is below 0x80.
    bool hasControlCharacter (std::string_view name) noexcept
    {
        return std::any_of (name.begin(), name.end(), [] (char c) { return static_cast<unsigned char> (c) < 0x20 || c == 0x7f; });
    }

    // Longer names are refused by the file systems of both platforms.
    constexpr size_t maxFileNameBytes = 255;

    // A temporary name that never contains the preset extension, so a temporary file left behind
    // by a crash is never read as a preset.
    juce::File temporaryFileBeside (const juce::File& file, const juce::String& extension)
    {
        const auto folder = file.getParentDirectory();
        auto candidate = folder.getNonexistentChildFile (".unsaved-preset", ".tmp", false);

        // Only an extension that is part of that name (such as "tmp") gets here.
        if (candidate.getFileName().contains (extension))
            candidate = folder.getNonexistentChildFile ("~" + juce::String::repeatedString ("~", extension.length()), "", false);

        return candidate;
    }
}

juce::Result UserPresetFiles::checkName (const juce::String& name, const juce::String& extension)
{
    if (name.trim().isEmpty())
        return juce::Result::fail ("a preset needs a name");

    if (hasControlCharacter (name.toRawUTF8()))
        return juce::Result::fail ("a preset name cannot hold control characters");

    if (name.containsAnyOf (forbiddenCharacters))
        return juce::Result::fail ("a preset name cannot hold any of / \\ : * ? \" < > |");

    if (name.trim().removeCharacters (".").isEmpty())
        return juce::Result::fail ("\"" + name + "\" cannot be a preset name");

    if (isDeviceName (name))
        return juce::Result::fail ("\"" + name.upToFirstOccurrenceOf (".", false, false).trimEnd()
                                   + "\" is reserved for devices on Windows");

    if ((name + "." + extension).getNumBytesAsUTF8() > maxFileNameBytes)
        return juce::Result::fail ("the name is too long");

    return juce::Result::ok();
}

bool UserPresetFiles::canBeListed (std::string_view fileName) noexcept
{
    // A control character shows as something else, and a line end would split the name's
    // favourites line in two. The favourites text also pairs double quotes: one left unpaired
    // would run the name's line into the next.
    return ! hasControlCharacter (fileName) && std::count (fileName.begin(), fileName.end(), '"') % 2 == 0;
}

juce::Result UserPresetFiles::checkInsideFolder (const juce::File& file, const juce::File& folder)
{
    const auto fileName = file.getFileName();

    if (folder == juce::File() || file.getParentDirectory() != folder || fileName.isEmpty() || fileName == "."
        || fileName == "..")
        return juce::Result::fail ("the file would lie outside the preset folder");

    return juce::Result::ok();
}

bool UserPresetFiles::isMarkedReadOnly (const juce::File& file)
{
    namespace fs = std::filesystem;

    std::error_code error;
    const auto status = fs::status (fs::u8path (file.getFullPathName().toStdString()), error);
    if (error)
        return false;

    constexpr auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & writable) == fs::perms::none;
}

juce::Result UserPresetFiles::writeAtomically (const juce::File& file, const juce::String& text, const juce::String& extension)
{
    if (file.isDirectory())
        return juce::Result::fail ("a folder of that name is in the way");

    if (file.existsAsFile() && isMarkedReadOnly (file))
        return juce::Result::fail ("the file is read-only");

    return AtomicFile::replace (file, temporaryFileBeside (file, extension), text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result UserPresetFiles::deleteFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("the file is gone");

    if (isMarkedReadOnly (file))
        return juce::Result::fail ("the file is read-only");

    if (! file.deleteFile())
        return juce::Result::fail ("the file could not be deleted");

    return juce::Result::ok();
}
