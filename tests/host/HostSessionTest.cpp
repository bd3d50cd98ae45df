// The orders in which DAWs create an instance, activate it, restore a project and edit
// parameters, checked by what the host sees afterwards: its own view of the values, and the state
// it saves (read back by a fresh instance).

#include "FlangerModule.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    struct Value
    {
        const char* id;
        const char* text; // the plug-in's text; division names exactly, numbers to display precision
    };

    using Values = std::vector<Value>;

    // The default preset "4bars", as a host shows it.
    const Values fourBars = {
        { "DryWet", "81.28" }, { "DelayFeedback", "0.85" }, { "DelayTime", "2.97" }, { "InputFilterFrequency", "400.00" },
        { "LFODepthA", "53.28" }, { "LFOSyncRateA", "4/1" }, { "LFOSyncRateB", "5/16" }, { "Width", "0.32" },
    };

    // A project's settings, the parameters a reopened Ardour session lost among them.
    const Values session = {
        { "DryWet", "37" }, { "DelayFeedback", "-0.5" }, { "DelayTime", "6.5" }, { "InputFilterFrequency", "1000" },
        { "LFODepthA", "12" }, { "LFOSyncRateA", "5/16" }, { "LFOFreeRateB", "3" }, { "Width", "-0.25" },
    };

    Values withWetAt37 (Values values)
    {
        for (auto& value : values)
            if (juce::String (value.id) == "DryWet")
                value.text = "37";
        return values;
    }

    void runBlocks (HostedPlugin& plugin, int count)
    {
        juce::AudioBuffer<float> block (2, plugin.getSetup().maxBlockSize);
        for (int i = 0; i < count; ++i)
        {
            block.clear();
            plugin.process (block);
        }
    }

    void setValues (HostedPlugin& plugin, const Values& values)
    {
        for (const auto& value : values)
        {
            const juce::String text (value.text);
            if (text.containsChar ('/'))
                ASSERT_TRUE (plugin.setParameterNormalised (value.id, plugin.findParameter (value.id)->getValueForText (text)));
            else
                ASSERT_TRUE (plugin.setParameterPlain (value.id, text.getDoubleValue()));
        }
    }

    void expectValues (HostedPlugin& plugin, const Values& values, const char* where)
    {
        for (const auto& value : values)
        {
            SCOPED_TRACE (juce::String (where) + ": " + value.id);
            const auto shown = plugin.getParameterText (value.id);
            const juce::String expected (value.text);

            if (expected.containsChar ('/'))
                EXPECT_EQ (shown, expected);
            else
                EXPECT_NEAR (shown.getDoubleValue(), expected.getDoubleValue(), 0.0101) << shown; // one step of the host grid
        }
    }

    // What the project saved now would bring back.
    void expectSavedValues (HostedPlugin& plugin, const Values& values)
    {
        auto reopened = loadFlanger();
        ASSERT_NE (reopened, nullptr);
        reopened->setState (plugin.getState());
        expectValues (*reopened, values, "saved state");
    }

    juce::MemoryBlock savedSession()
    {
        auto source = loadFlanger();
        runBlocks (*source, 1);
        setValues (*source, session);
        runBlocks (*source, 1);
        return source->getState();
    }

    //==============================================================================
    enum class Step
    {
        activate,
        restoreSession,
        setWetTo37
    };

    struct OrderCase
    {
        const char* name;
        std::vector<Step> steps;
        Values expected;
    };

    void PrintTo (const OrderCase& c, std::ostream* os) { *os << c.name; }

    class HostOrderTest : public ::testing::TestWithParam<OrderCase> {};
}

TEST_P (HostOrderTest, WhatTheHostRestoredOrSetHoldsOnceAudioRuns)
{
    const auto& c = GetParam();
    const auto chunk = savedSession();

    juce::String error;
    auto plugin = HostedPlugin::create (flangerBundle(), {}, error);
    ASSERT_NE (plugin, nullptr) << error;

    for (auto step : c.steps)
    {
        switch (step)
        {
            case Step::activate:       plugin->activate(); break;
            case Step::restoreSession: plugin->setState (chunk); break;
            case Step::setWetTo37:     ASSERT_TRUE (plugin->setParameterPlain ("DryWet", 37.0)); break;
        }
    }

    expectValues (*plugin, c.expected, "before the first block");

    // The changes a plug-in reports come back to the host with the blocks that follow.
    runBlocks (*plugin, 8);
    expectValues (*plugin, c.expected, "after eight blocks");
    expectSavedValues (*plugin, c.expected);
}

INSTANTIATE_TEST_SUITE_P (DawOrders, HostOrderTest, ::testing::Values (
    OrderCase { "ActivationAlone", { Step::activate }, fourBars },
    OrderCase { "RestoreThenActivate", { Step::restoreSession, Step::activate }, session },
    OrderCase { "ActivateThenRestore", { Step::activate, Step::restoreSession }, session },
    OrderCase { "EditThenActivate", { Step::setWetTo37, Step::activate }, withWetAt37 (fourBars) },
    OrderCase { "EditRightAfterActivation", { Step::activate, Step::setWetTo37 }, withWetAt37 (fourBars) },
    OrderCase { "RestoreActivateEdit", { Step::restoreSession, Step::activate, Step::setWetTo37 }, withWetAt37 (session) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (HostSessionTest, AnInactiveInstanceShowsAndSavesTheDefaultPreset)
{
    juce::String error;
    auto plugin = HostedPlugin::create (flangerBundle(), {}, error);
    ASSERT_NE (plugin, nullptr) << error;

    expectValues (*plugin, fourBars, "never activated");

    const auto xml = processorXml (plugin->getState());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), "4BARS");
    expectSavedValues (*plugin, fourBars);
}

TEST (HostSessionTest, ValuesThatAreNoNumberLeaveTheParametersWhereTheyWere)
{
    auto plugin = loadFlanger();
    ASSERT_NE (plugin, nullptr);
    runBlocks (*plugin, 1);
    ASSERT_TRUE (plugin->setParameterPlain ("InputGain", -6.0));
    runBlocks (*plugin, 1);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE (plugin->sendNormalisedValueUnchecked ("DryWet", nan));
    ASSERT_TRUE (plugin->sendNormalisedValueUnchecked ("Width", inf));
    ASSERT_TRUE (plugin->sendNormalisedValueUnchecked ("DelayFeedback", -inf));
    ASSERT_TRUE (plugin->sendNormalisedValueUnchecked ("LFOSyncRateA", nan));
    ASSERT_TRUE (plugin->sendNormalisedValueUnchecked ("InputGain", nan));
    runBlocks (*plugin, 4);

    auto expected = fourBars;
    expected.push_back ({ "InputGain", "-6" });
    expectSavedValues (*plugin, expected);

    // The processor's part of the chunk holds finite numbers only.
    const auto xml = processorXml (plugin->getState());
    ASSERT_NE (xml, nullptr);

    for (const auto* child : xml->getChildIterator())
    {
        const auto value = child->getStringAttribute ("value");
        EXPECT_TRUE (value.containsOnly ("0123456789.-e")) << child->getStringAttribute ("id") << " = " << value;
        EXPECT_TRUE (std::isfinite (value.getDoubleValue())) << child->getStringAttribute ("id");
    }
}

TEST (HostSessionTest, ATrailerThatDoesNotFitOrHoldsOtherDataIsIgnored)
{
    // JUCE's client ends a chunk with its private data: a zero word, a value tree, the tree's
    // size (64 bits) and the 15 bytes "JUCEPrivateData". A size that does not fit inside the chunk
    // made it read before the start of its buffer and crash the host while the project opened;
    // a tree that declares more than it holds kept the host filling memory.
    auto plugin = loadFlanger();
    ASSERT_NE (plugin, nullptr);
    runBlocks (*plugin, 1);
    ASSERT_TRUE (plugin->setParameterPlain ("DryWet", 42.0));
    plugin->setBypass (true);
    runBlocks (*plugin, 1);

    const auto before = plugin->getState();
    const juce::String magic ("JUCEPrivateData");

    const auto withTrailerSize = [&magic] (juce::MemoryBlock head, juce::uint64 size)
    {
        juce::MemoryOutputStream out;
        out.write (head.getData(), head.getSize());
        out.writeInt64 (static_cast<juce::int64> (size));
        out.write (magic.toRawUTF8(), 15);
        return out.getMemoryBlock();
    };

    const auto fromHex = [] (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    };

    const juce::MemoryBlock eightZeros (8, true);
    const juce::MemoryBlock someTree ("abcdefghijklmnopqrstuvwx", 24);

    // Private data that fits its trailer but declares far more than it holds: a value tree whose
    // "Bypass" is an array of 2^31 - 1 items, and one with 2^31 - 1 children.
    const auto zeroWordAnd = [&eightZeros, &fromHex] (const char* treeHex)
    {
        juce::MemoryBlock block (eightZeros);
        block.append (fromHex (treeHex).getData(), fromHex (treeHex).getSize());
        return block;
    };
    const auto hugeArray = zeroWordAnd ("5800010142797061737300010607" "04ffffff7f" "00");
    const auto hugeChildCount = zeroWordAnd ("580000" "04ffffff7f");

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "the 23-byte chunk", fromHex ("00000040000000004a5543455072697661746544617461") },
        { "size 64, nothing before it", withTrailerSize ({}, 64) },
        { "size all ones", withTrailerSize (eightZeros, ~juce::uint64 {}) },
        { "size 2^63", withTrailerSize (eightZeros, juce::uint64 { 1 } << 63) },
        { "size one beyond the chunk", withTrailerSize (someTree, 25) },
        { "tree fits but not the zero word before it", withTrailerSize (someTree, 24) },
        { "only the magic", juce::MemoryBlock (magic.toRawUTF8(), 15) },
        { "private data declaring a huge array", withTrailerSize (hugeArray, hugeArray.getSize() - 8) },
        { "private data declaring a huge child count", withTrailerSize (hugeChildCount, hugeChildCount.getSize() - 8) },
    };

    for (const auto& [what, chunk] : cases)
    {
        SCOPED_TRACE (what);
        plugin->setState (chunk);
        runBlocks (*plugin, 1);
        EXPECT_EQ (plugin->getState(), before);
        EXPECT_TRUE (plugin->isBypassed());
    }

    // A project chunk whose trailer size was corrupted: the trailer is ignored, and the
    // processor's own checks still take its part.
    auto source = loadFlanger();
    ASSERT_TRUE (source->setParameterPlain ("DryWet", 12.0));
    runBlocks (*source, 1);
    auto corrupted = source->getState();
    auto* bytes = static_cast<char*> (corrupted.getData());
    bytes[corrupted.getSize() - 15 - 8 + 7] = '\x7f';

    plugin->setState (corrupted);
    runBlocks (*plugin, 1);
    EXPECT_NEAR (plugin->getParameterText ("DryWet").getDoubleValue(), 12.0, 0.0101);
    EXPECT_TRUE (plugin->isBypassed()) << "the private data was not read";
}
