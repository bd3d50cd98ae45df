#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Steinberg
{
    class IPluginFactory;
}

// A VST3 module's library opened and entered and its factory taken, as a host does before it
// creates anything from it. The destructor undoes it in reverse order: the factory released, the
// module exited, the library closed.
class Vst3Module
{
public:
    // Null, with the reason in error, when the library cannot be opened, refuses to be entered or
    // gives no factory.
    static std::unique_ptr<Vst3Module> open (const juce::File& library, juce::String& error);

    ~Vst3Module();

    Steinberg::IPluginFactory& factory() const { return *pluginFactory; }

private:
    Vst3Module() = default;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Vst3Module)
};
