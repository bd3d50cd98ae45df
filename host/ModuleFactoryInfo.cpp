/*
 * Reads what a VST3 module's factory reports about itself into plain values. read resolves a
 * bundle to its shared library with findLibrary and opens that library through Vst3Module. It then
 * copies the factory's vendor fields and one entry per class, adding the PClassInfo2 fields when
 * the factory also answers IPluginFactory2. The module closes as read returns, after every value
 * has been copied out. Each fixed-size text field goes through fixedText, so no result depends on
 * the module terminating its strings.
 */
#include "ModuleFactoryInfo.h"

#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

namespace
{
    // Chosen at compile time, so only a bundle's library for the host's own architecture is looked
    // for.
    constexpr const char* architectureFolder()
    {
       #if defined (__x86_64__)
        return "x86_64-linux";
       #elif defined (__aarch64__)
        return "aarch64-linux";
       #elif defined (__i386__)
        return "i386-linux";
       #else
        return "unknown-linux";
       #endif
    }

    template <size_t size>
    juce::String fixedText (const Steinberg::char8 (&text)[size])
    {
        // Stops at the first NUL or at the array's end, whichever comes first, so an unterminated
        // field is read up to its last byte and no further.
        size_t length = 0;
        while (length < size && text[length] != 0)
            ++length;

        return juce::String::fromUTF8 (text, static_cast<int> (length));
    }
}

juce::String ModuleClassInfo::classIdHex() const
{
    // A group size of 0 puts no separators in, so the 16 bytes become 32 uppercase hex digits.
    return juce::String::toHexString (classId.data(), static_cast<int> (classId.size()), 0).toUpperCase();
}

juce::File ModuleFactoryInfo::findLibrary (const juce::File& bundleOrLibrary)
{
    if (! bundleOrLibrary.isDirectory())
        return bundleOrLibrary;

    // A bundle directory "Foo.vst3" on x86-64 gives "Foo.vst3/Contents/x86_64-linux/Foo.so"; any
    // path that is not a directory is taken as the library itself.
    return bundleOrLibrary.getChildFile ("Contents")
                          .getChildFile (architectureFolder())
                          .getChildFile (bundleOrLibrary.getFileNameWithoutExtension() + ".so");
}

bool ModuleFactoryInfo::read (const juce::File& bundleOrLibrary, ModuleFactoryInfo& result, juce::String& error)
{
    using namespace Steinberg;

    const auto library = findLibrary (bundleOrLibrary);
    if (! library.existsAsFile())
    {
        error = "no module library at " + library.getFullPathName();
        return false;
    }

    const auto module = Vst3Module::open (library, error);
    if (module == nullptr)
        return false;

    auto& factory = module->factory();

    PFactoryInfo factoryInfo {};
    if (factory.getFactoryInfo (&factoryInfo) != kResultOk)
    {
        error = "getFactoryInfo failed";
        return false;
    }

    // Cleared only once the factory has answered, so every earlier failure leaves result as the
    // caller passed it.
    result = {};
    result.vendor = fixedText (factoryInfo.vendor);
    result.url = fixedText (factoryInfo.url);
    result.email = fixedText (factoryInfo.email);
    result.flags = factoryInfo.flags;

    IPluginFactory2* factory2 = nullptr;
    // The extended interface is optional; without it every class keeps hasVersion2Info false.
    if (factory.queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)) != kResultOk)
        factory2 = nullptr;

    const int32 count = factory.countClasses();
    for (int32 index = 0; index < count; ++index)
    {
        PClassInfo info {};
        // A class the factory fails to describe is skipped, so positions in classes need not match
        // the factory's indices.
        if (factory.getClassInfo (index, &info) != kResultOk)
            continue;

        ModuleClassInfo entry;
        std::memcpy (entry.classId.data(), info.cid, entry.classId.size());
        entry.cardinality = info.cardinality;
        entry.category = fixedText (info.category);
        entry.name = fixedText (info.name);

        PClassInfo2 info2 {};
        if (factory2 != nullptr && factory2->getClassInfo2 (index, &info2) == kResultOk)
        {
            entry.hasVersion2Info = true;
            entry.classFlags = info2.classFlags;
            entry.subCategories = fixedText (info2.subCategories);
            entry.vendor = fixedText (info2.vendor);
            entry.version = fixedText (info2.version);
            entry.sdkVersion = fixedText (info2.sdkVersion);
        }

        result.classes.push_back (entry);
    }

    // Gives back the reference that queryInterface added, before the module is closed as read
    // returns.
    if (factory2 != nullptr)
        factory2->release();

    return true;
}
