// What a DAW learns about the module before it creates an instance: the factory and its classes,
// read straight from GetPluginFactory, and the description JUCE's VST3 scanner builds from them.

#include "FlangerModule.h"
#include "ModuleFactoryInfo.h"

#include <array>

namespace
{
    // Packs four characters into one word, the first in the most significant byte: "Kvrn" gives
    // 0x4B76726E. Each character goes through uint8_t first so a byte above 0x7F is not
    // sign-extended into the upper bits; the terminating null is not read.
    constexpr uint32_t fourCharCode (const char (&code)[5])
    {
        return (static_cast<uint32_t> (static_cast<uint8_t> (code[0])) << 24)
             | (static_cast<uint32_t> (static_cast<uint8_t> (code[1])) << 16)
             | (static_cast<uint32_t> (static_cast<uint8_t> (code[2])) << 8)
             | static_cast<uint32_t> (static_cast<uint8_t> (code[3]));
    }

    // The 16 bytes of a class ID made of four 32-bit words, as the VST3 SDK lays them out where
    // class IDs are not COM-compatible (Linux): every word most significant byte first.
    std::array<uint8_t, 16> classIdBytes (uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4)
    {
        // Value-initialised, so every byte starts at zero before the loop fills all 16.
        std::array<uint8_t, 16> bytes {};
        const uint32_t words[] = { w1, w2, w3, w4 };

        // Byte 0 of a word takes the shift of 24 and byte 3 no shift, so 0xABCDEF01 is laid out as
        // AB CD EF 01.
        for (size_t word = 0; word < 4; ++word)
            for (size_t byte = 0; byte < 4; ++byte)
                bytes[word * 4 + byte] = static_cast<uint8_t> (words[word] >> (24 - 8 * byte));

        return bytes;
    }

    struct ExpectedClass
    {
        const char* category;
        std::array<uint8_t, 16> classId;
    };

    // Compared with the factory's classes by index, so the order matters: the component first,
    // then the controller. The two IDs differ only in their second word.
    const ExpectedClass expectedClasses[] = {
        { "Audio Module Class", classIdBytes (0xABCDEF01, 0x9182FAEB, fourCharCode ("Kvrn"), fourCharCode ("Flgr")) },
        { "Component Controller Class", classIdBytes (0xABCDEF01, 0x1234ABCD, fourCharCode ("Kvrn"), fourCharCode ("Flgr")) },
    };

    class ModuleFactoryTest : public ::testing::Test
    {
    protected:
        // A fatal failure here keeps the test body from running on an empty factory.
        void SetUp() override
        {
            juce::String error;
            ASSERT_TRUE (ModuleFactoryInfo::read (flangerBundle(), factory, error)) << error;
        }

        ModuleFactoryInfo factory;
    };
}

TEST_F (ModuleFactoryTest, FactoryNamesTheVendorAndNothingElse)
{
    EXPECT_EQ (factory.vendor, "KOVRIN");
    EXPECT_EQ (factory.url, "");
    EXPECT_EQ (factory.email, "");
    EXPECT_EQ (factory.flags, 0x10); // Unicode
}

TEST_F (ModuleFactoryTest, FactoryHoldsTheComponentAndTheControllerClass)
{
    // Checked fatally first, so the loop below never indexes past expectedClasses.
    ASSERT_EQ (factory.classes.size(), std::size (expectedClasses));

    for (size_t i = 0; i < factory.classes.size(); ++i)
    {
        const auto& actual = factory.classes[i];
        const auto& expected = expectedClasses[i];
        SCOPED_TRACE (expected.category);

        EXPECT_EQ (actual.category, expected.category);
        EXPECT_EQ (actual.classId, expected.classId) << actual.classIdHex();
        EXPECT_EQ (actual.name, "KOVRIN Flanger");
        EXPECT_EQ (actual.cardinality, 0x7FFFFFFF); // any number of instances

        // Fatal, so the version-2 fields below are not compared when the class carries no such
        // info.
        ASSERT_TRUE (actual.hasVersion2Info);
        EXPECT_EQ (actual.classFlags, 0u);
        EXPECT_EQ (actual.subCategories, "Fx");
        EXPECT_EQ (actual.vendor, "KOVRIN");
        EXPECT_EQ (actual.version, "1.0.2");
        EXPECT_EQ (actual.sdkVersion, "VST 3.6.13");
    }
}

TEST (ModuleDescriptionTest, ScannerSeesOneStereoEffectByKovrin)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // The scanner loads the bundle and adds one description for each effect class it finds.
    format.findAllTypesForFile (types, flangerBundle().getFullPathName());

    // Fatal, because getFirst would otherwise return null and be dereferenced on the next line.
    ASSERT_EQ (types.size(), 1);
    const auto& description = *types.getFirst();

    EXPECT_EQ (description.name, "KOVRIN Flanger");
    EXPECT_EQ (description.manufacturerName, "KOVRIN");
    EXPECT_EQ (description.version, "1.0.2");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (juce::File (description.fileOrIdentifier), flangerBundle());
}

TEST (ModuleDescriptionTest, MissingModuleIsReportedNotLoaded)
{
    juce::String error;
    // The path lies next to the real bundle but names nothing, so the load must fail and say why.
    auto plugin = HostedPlugin::load (flangerBundle().getSiblingFile ("No Such Module.vst3"), {}, error);

    EXPECT_EQ (plugin, nullptr);
    EXPECT_TRUE (error.isNotEmpty());

    ModuleFactoryInfo factory;
    // The same missing bundle must also fail when its factory is read directly; only the return
    // value is checked here.
    EXPECT_FALSE (ModuleFactoryInfo::read (flangerBundle().getSiblingFile ("No Such Module.vst3"), factory, error));
}
