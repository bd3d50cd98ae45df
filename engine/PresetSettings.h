#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user settings file that keeps the favourite marks.
namespace PresetSettings
{
    // The options the file is created with (JUCE's compressed binary format, 3 s save delay).
    juce::PropertiesFile::Options options (const juce::String& productName);

    // Opens (and reads) the settings file at location, or returns null when the file there could
    // not be read safely: not a regular file, too large, a compressed body that unpacks beyond
    // any size we write, or XML that the parser cannot take safely. The file is then left alone,
    // neither read nor overwritten.
    std::unique_ptr<juce::PropertiesFile> open (const juce::File& location, const juce::String& productName);

    bool isSafeToRead (const juce::File& location);
}
