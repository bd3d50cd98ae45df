#pragma once

#include "engine/presets/PresetSettings.h"
#include "engine/flanger/FlangerProcessor.h"

#include "tests/support/ScopedHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The 27 factory presets' names, in the order of their names.
inline const std::vector<juce::String> factoryPresetNames {
    "4BARS", "ASTRAL", "BIG FLANGING", "BOUNCY", "CHANGING SIDE", "CHORUSED", "CLICKY", "CRYSTALLINE", "DEFAULT",
    "DELAYED", "FALSE ALARM", "GLITCHY", "HEAVY", "HIGH", "INTENSE FEELINGS", "IT FOLLOWS", "LEFT AND RIGHT",
    "LIGHT ENSEMBLE", "QUICK MOVEMENTS", "RANDOM AND CRISPY", "RICH FLAVOURS", "SCULPTING THE SOUND",
    "SIDECHAINED FEEDBACK", "SLOW VIBRATO", "STEREO FLANGER", "WIDE FOLLOWER", "WIDTH & CLARITY",
};

// The names of groups or presets as a list holds them.
template <typename Entry>
std::vector<juce::String> namesOf (const std::vector<Entry*>& entries)
{
    std::vector<juce::String> names;
    for (const auto* entry : entries)
        names.push_back (entry->name);
    return names;
}

// The processor's user or factory preset of this name; null when it has none. The user presets
// are brought in first, as the editor's first list does.
inline Preset* presetNamed (PluginProcessor& processor, const juce::String& name, bool user)
{
    processor.filteredPresets();
    for (auto& preset : processor.presets)
        if (preset->name == name && preset->isUser == user)
            return preset.get();
    return nullptr;
}

// Writes a whole text file, making its folder first.
inline void writeFile (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

// A user preset document holding the given "real" pairs and categories.
inline juce::String presetDocument (const std::vector<std::pair<juce::String, juce::String>>& values,
                                    const std::vector<juce::String>& categories = {})
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");
    if (! categories.empty())
    {
        text << "<key>Categories</key><array>";
        for (const auto& c : categories)
            text << "<string>" << c << "</string>";
        text << "</array>";
    }

    for (const auto& [key, value] : values)
        text << "<key>" << key << "</key><real>" << value << "</real>";

    return text + "</dict></plist>\n";
}

// The "favorites" value of the settings file as it is on disk now; empty without a file.
inline juce::String favouritesOnDisk (const juce::File& settingsFile)
{
    return juce::PropertiesFile (settingsFile, PresetSettings::options ("KOVRIN Flanger")).getValue ("favorites");
}

// Writes the settings file's "favorites" value behind every instance's back, as another process does.
inline void writeFavouritesOnDisk (const juce::File& settingsFile, const juce::String& text)
{
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    juce::PropertiesFile file (settingsFile, PresetSettings::options ("KOVRIN Flanger"));
    file.setValue ("favorites", text);
    ASSERT_TRUE (file.save());
}

// One category of the C library's locale switched, for as long as it lives, to the first of the
// named locales that is installed (applied() tells whether one was), as a host may switch it.
class ScopedLocale
{
public:
    ScopedLocale (int localeCategory, const std::vector<const char*>& names)
        : category (localeCategory), saved (std::setlocale (localeCategory, nullptr))
    {
        for (const auto* name : names)
        {
            if (std::setlocale (category, name) != nullptr)
            {
                switched = true;
                return;
            }
        }
    }

    ~ScopedLocale()
    {
        std::setlocale (category, saved.c_str());
    }

    bool applied() const { return switched; }

private:
    const int category;
    const std::string saved;
    bool switched = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedLocale)
};

// Gives every test of the fixture its own home folder.
class TemporaryHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scopedHome = std::make_unique<ScopedHome>();
        home = scopedHome->folder;
    }

    void TearDown() override
    {
        scopedHome.reset();
    }

    juce::File userFolder() const { return scopedHome->userFolder(); }
    juce::File settingsFile() const { return scopedHome->settingsFile(); }

    static float valueOf (PluginProcessor& processor, const char* id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    static void setValue (PluginProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    static juce::MemoryBlock stateOf (PluginProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // The XML text of a saved state.
    static juce::String stateText (PluginProcessor& processor)
    {
        const auto block = stateOf (processor);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
    }

    static juce::String treeText (PluginProcessor& processor)
    {
        return processor.valueTreeState.copyState().toXmlString();
    }

    std::unique_ptr<ScopedHome> scopedHome;
    juce::File home;
};
