#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// The module this build made, and a helper to load it into a fresh instance.
inline juce::File flangerBundle()
{
    return juce::File (KOVRIN_FLANGER_VST3);
}

inline std::unique_ptr<HostedPlugin> loadFlanger (const HostedPlugin::Setup& setup = {})
{
    juce::String error;
    auto plugin = HostedPlugin::load (flangerBundle(), setup, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// The processor's own part of a component state chunk: its XML element.
inline std::unique_ptr<juce::XmlElement> processorXml (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto length = juce::jmin (static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4)),
                                    static_cast<int> (chunk.getSize()) - 8);
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));
}

// The plain values the plug-in holds, by parameter ID, as the state it saves now gives them.
inline std::map<juce::String, double> savedValues (HostedPlugin& plugin)
{
    std::map<juce::String, double> values;
    if (const auto xml = processorXml (plugin.getState()))
        for (const auto* child : xml->getChildIterator())
            values[child->getStringAttribute ("id")] = child->getStringAttribute ("value").getDoubleValue();

    return values;
}

