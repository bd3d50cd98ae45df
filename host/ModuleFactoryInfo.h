#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// What a VST3 module's factory says about itself, read straight from GetPluginFactory
// (IPluginFactory / IPluginFactory2) without JUCE's hosting layer in between.
struct ModuleClassInfo
{
    std::array<uint8_t, 16> classId {}; // the 16 bytes exactly as the module hands them over
    int cardinality = 0;
    juce::String category;
    juce::String name;

    bool hasVersion2Info = false; // the fields below come from PClassInfo2
    uint32_t classFlags = 0;
    juce::String subCategories;
    juce::String vendor;
    juce::String version;
    juce::String sdkVersion;

    juce::String classIdHex() const;
};

struct ModuleFactoryInfo
{
    juce::String vendor;
    juce::String url;
    juce::String email;
    int32_t flags = 0;
    std::vector<ModuleClassInfo> classes;

    // Opens the module's shared library (given the .vst3 bundle or the library itself), calls
    // its entry point and factory, copies everything out and closes the module again.
    static bool read (const juce::File& bundleOrLibrary, ModuleFactoryInfo& result, juce::String& error);

    // Where the shared library of a Linux bundle lives.
    static juce::File findLibrary (const juce::File& bundleOrLibrary);
};
