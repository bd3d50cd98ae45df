#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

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
