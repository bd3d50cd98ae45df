/*
 * Loads a VST3 module's shared library with dlopen, runs its ModuleEntry when it exports one, and
 * takes the factory from GetPluginFactory. The destructor unwinds these steps, so each failed open
 * that returns null also undoes whatever was done before the failure.
 */
#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

std::unique_ptr<Vst3Module> Vst3Module::open (const juce::File& library, juce::String& error)
{
    std::unique_ptr<Vst3Module> module (new Vst3Module());

    // RTLD_NOW makes undefined symbols fail here rather than in a later call; RTLD_LOCAL keeps the
    // module's symbols out of the global namespace.
    module->handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module->handle == nullptr)
    {
        error = "cannot open module: " + juce::String (dlerror());
        return nullptr;
    }

    if (auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module->handle, "ModuleEntry")))
    {
        if (! entry (module->handle))
        {
            error = "ModuleEntry failed";
            return nullptr;
        }

        // Recorded so that ModuleExit is called only for a module whose ModuleEntry ran and
        // succeeded.
        module->entered = true;
    }

    using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*)();
    auto getFactory = reinterpret_cast<GetFactoryFunction> (dlsym (module->handle, "GetPluginFactory"));
    if (getFactory == nullptr)
    {
        error = "module exports no GetPluginFactory";
        return nullptr;
    }

    module->pluginFactory = getFactory();
    if (module->pluginFactory == nullptr)
    {
        error = "GetPluginFactory returned no factory";
        return nullptr;
    }

    return module;
}

Vst3Module::~Vst3Module()
{
    // Released first, while the library that holds the factory's code is still loaded.
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (handle == nullptr)
        return;

    if (entered)
        if (auto exitModule = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            exitModule();

    dlclose (handle);
}
