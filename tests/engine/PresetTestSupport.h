#pragma once

#include "engine/flanger/FlangerProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// Gives every test that touches files its own home folder, so the documents folder, the
// settings file and the user presets all live in a fresh temporary folder and the real home
// folder is never touched. Set before any processor is constructed.
class TemporaryHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;

        home = juce::File::createTempFile ("kovrin-home");
        ASSERT_TRUE (home.createDirectory().wasOk());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (savedHome.empty())
            ::unsetenv ("HOME");
        else
            ::setenv ("HOME", savedHome.c_str(), 1);

        home.deleteRecursively();
    }

    juce::File userFolder() const { return home.getChildFile ("Documents/KOVRIN/KOVRIN Flanger"); }
    juce::File settingsFile() const { return home.getChildFile (".config/KOVRIN/KOVRIN Flanger/KOVRIN Flanger.settings"); }

    static void writeFile (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    // A user preset document holding the given "real" pairs and categories.
    static juce::String presetDocument (const std::vector<std::pair<juce::String, juce::String>>& values,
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

    juce::File home;
    std::string savedHome;
};
