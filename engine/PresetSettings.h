#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user settings file that keeps the favourite marks.
namespace PresetSettings
{
    // The options the file is created with (JUCE's compressed binary format, 3 s save delay).
    juce::PropertiesFile::Options options (const juce::String& productName);

    // Opens (and reads) the settings file at location. A file there that cannot be used is put
    // aside as a backup copy first (see backupLocation), and a new one is started: not a regular
    // file, too large, a compressed body that unpacks beyond any size we write or stops short,
    // XML that the parser cannot take safely, or anything JUCE cannot read as settings. Returns
    // null only when such a file cannot be put aside; it is then left alone, neither read nor
    // overwritten.
    std::unique_ptr<juce::PropertiesFile> open (const juce::File& location, const juce::String& productName);

    // True when there is no file at location, or one that can be read safely and completely.
    bool isUsable (const juce::File& location);

    // Where an unusable settings file is kept: its name plus ".bak", numbered when that exists.
    juce::File backupLocation (const juce::File& location);
}
