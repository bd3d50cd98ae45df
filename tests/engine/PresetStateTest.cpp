/*
 * Tests how the processor saves and restores host state and presets. A state is a chunk: four
 * magic bytes, a little-endian length of the XML text, the UTF-8 XML with its PARAM children
 * sorted by ID, and one zero byte. chunk() builds such blocks, with an adjustable length and
 * magic, and textOf() cuts the XML back out. The tests cover the default preset at construction
 * and around prepareToPlay, round trips, preset name matching, limiting of odd values, malformed
 * and randomly damaged chunks, and host state calls racing preset work in the editor. Each test
 * runs under TemporaryHome, so user presets and settings live in a temporary folder.
 */
#include "tests/engine/presets/PresetTestSupport.h"

#include <limits>
#include <random>
#include <thread>

namespace
{
    // Adds nothing of its own; it gives these tests TemporaryHome's temporary folder and helpers.
    class PresetStateTest : public TemporaryHome
    {
    };

    // The length field is the XML's UTF-8 byte count plus lengthAdjustment; the trailing zero byte
    // is not counted. The default magic is the one the processor writes, checked as "VC2!" below.
    juce::MemoryBlock chunk (const juce::String& xml, int lengthAdjustment = 0, juce::uint32 magic = 0x21324356)
    {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (magic));
        out.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()) + lengthAdjustment);
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void restore (PluginProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    juce::String textOf (const juce::MemoryBlock& block)
    {
        // Skips the 8-byte header and the trailing zero, so 9 bytes fewer than the block. This
        // needs a block of at least 9 bytes.
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
    }
}

TEST_F (PresetStateTest, ChunkLayoutIsByteForByte)
{
    FlangerProcessor processor;
    setValue (processor, "InputGain", -6.0f);
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length field counts only the XML: the block size less the 8 header bytes and the zero
    // byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    // The XML is written on a single line, with no CR or LF.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters PresetName=\"4BARS\">"));
    EXPECT_TRUE (text.endsWith ("</Parameters>"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // One PARAM per host parameter, 27 in all.
    ASSERT_EQ (xml->getNumChildElements(), 27);

    juce::String previous;
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute ("id");
        // Each ID must compare strictly greater than the previous one, which also rules out
        // duplicates.
        EXPECT_LT (previous.compare (id), 0) << "children in ascending order of the IDs";
        previous = id;
    }

    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "DelayFeedback");
    EXPECT_EQ (xml->getChildElement (9)->getStringAttribute ("id"), "InputGain");
    // Even an integral value is written with one decimal place.
    EXPECT_EQ (xml->getChildElement (9)->getStringAttribute ("value"), "-6.0") << "an integral value with one decimal";
}

TEST_F (PresetStateTest, ANewInstanceHoldsTheDefaultPresetFromConstructionAndPreparingChangesNoParameter)
{
    FlangerProcessor processor;

    // Before any prepare: the tree, the current preset and a saved state are those of "4bars".
    ASSERT_NE (processor.currentPreset, nullptr);
    EXPECT_EQ (processor.currentPreset->name, "4BARS");
    EXPECT_TRUE (textOf (stateOf (processor)).contains ("PresetName=\"4BARS\""));

    const auto expect4bars = [&processor]
    {
        // The preset's 81.2769 is held on the host range's 0.01 steps, so it reads back as 81.28.
        EXPECT_NEAR (valueOf (processor, "DryWet"), 81.28f, 1.0e-3f) << "81.2769 on the host range's 0.01 steps";
        EXPECT_NEAR (valueOf (processor, "DelayFeedback"), 0.85f, 1.0e-5f);
        EXPECT_EQ (valueOf (processor, "LFOSyncRateA"), 3.0f);
        EXPECT_EQ (valueOf (processor, "LFOSyncRateB"), 9.0f);
    };
    expect4bars();
    const auto before = treeText (processor);

    // The first prepare changes no parameter and hands the tree's values to the kernel at once.
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (treeText (processor), before);
    expect4bars();

    auto& kernel = processor.getKernel();
    // Applies the queued values to the kernel without processing a block, so its smoothers can be
    // inspected.
    kernel.applyPendingParameterChanges();
    const auto& parameters = kernel.getParameters();
    const auto& wet = *parameters.findById ("DryWet")->smoother;
    EXPECT_NEAR (wet.target, 81.28f, 1.0e-3f);
    // remaining 0 means the kernel jumped to the preset values instead of ramping from the
    // defaults.
    EXPECT_EQ (wet.remaining, 0u) << "no glide from the defaults";
    EXPECT_EQ (parameters.findById ("LFOSyncRateA")->currentValue, 3.0f);

    // A second prepare changes nothing but the ramp length.
    setValue (processor, "DryWet", 20.0f);
    // Re-preparing at 48 kHz keeps the edited value and the preset, and only sets the ramp to 959
    // samples.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_NEAR (valueOf (processor, "DryWet"), 20.0f, 1.0e-4f);
    EXPECT_EQ (processor.currentPreset->name, "4BARS");
    EXPECT_EQ (kernel.getRampSamples(), 959u);
}

TEST_F (PresetStateTest, EditsAndPresetLoadsBeforeTheFirstPrepareAreKept)
{
    FlangerProcessor processor;
    ASSERT_TRUE (processor.selectPresetByName ("Astral", true));
    setValue (processor, "InputGain", -6.0f);
    processor.prepareToPlay (44100.0, 512);

    EXPECT_EQ (processor.currentPreset->name, "ASTRAL");
    EXPECT_NEAR (valueOf (processor, "InputGain"), -6.0f, 1.0e-4f);
    // The feedback of 0.9 comes from the loaded preset, while the later gain edit is kept as well.
    EXPECT_NEAR (valueOf (processor, "DelayFeedback"), 0.9f, 1.0e-5f);

    auto& kernel = processor.getKernel();
    kernel.applyPendingParameterChanges();
    const auto& gain = *kernel.getParameters().findById ("InputGain")->smoother;
    EXPECT_NEAR (gain.target, -6.0f, 1.0e-4f);
    EXPECT_EQ (gain.remaining, 0u);
}

TEST_F (PresetStateTest, SaveAndRestoreRoundTrip)
{
    juce::MemoryBlock saved;
    {
        FlangerProcessor source;
        source.prepareToPlay (44100.0, 512);
        ASSERT_TRUE (source.selectPresetByName ("Astral", true));
        setValue (source, "InputGain", -6.0f);
        setValue (source, "LFOTypeB", 3.0f);
        // Saved after the preset load and two edits, so the state names ASTRAL but holds the
        // edited values.
        saved = stateOf (source);
    }

    FlangerProcessor target;
    target.prepareToPlay (44100.0, 512);
    restore (target, saved);

    EXPECT_TRUE (target.stateRestored);
    EXPECT_TRUE (target.restoredPresetFound);
    EXPECT_EQ (target.restoredPresetName, "ASTRAL");
    ASSERT_NE (target.currentPreset, nullptr);
    EXPECT_EQ (target.currentPreset->name, "ASTRAL");
    // The index counts the whole preset list, not just a filtered view.
    EXPECT_EQ (target.currentPresetIndex, 1) << "its position in the whole list, after 4BARS";
    EXPECT_NEAR (valueOf (target, "InputGain"), -6.0f, 1.0e-4f);
    EXPECT_EQ (valueOf (target, "LFOTypeB"), 3.0f);
    EXPECT_NEAR (valueOf (target, "DelayFeedback"), 0.9f, 1.0e-5f);
    // Saving the restored state must give the same XML text as the source.
    EXPECT_EQ (textOf (stateOf (target)), textOf (saved));
}

TEST_F (PresetStateTest, RestoreMatchesNamesInUpperCaseAndKeepsTheCurrentPresetWhenNoneMatches)
{
    // A state saved without a current preset names "Default" (a store test shows how that comes).
    FlangerProcessor source;
    // The source is never prepared, so its state still names 4BARS, which is then swapped for
    // "Default".
    const auto defaults = chunk (textOf (stateOf (source)).replace ("PresetName=\"4BARS\"", "PresetName=\"Default\""));

    FlangerProcessor target;
    target.prepareToPlay (44100.0, 512);
    restore (target, defaults);
    ASSERT_NE (target.currentPreset, nullptr);
    // The name "Default" matches the preset stored as "DEFAULT".
    EXPECT_EQ (target.currentPreset->name, "DEFAULT");
    EXPECT_TRUE (target.restoredPresetFound);

    setValue (source, "DryWet", 42.0f);
    // A name that matches no preset: the values are still restored, the current preset stays as it
    // was, and restoredPresetName keeps the name as written.
    auto text = textOf (stateOf (source)).replace ("PresetName=\"4BARS\"", "PresetName=\"Gone Preset\"");
    restore (target, chunk (text));

    EXPECT_TRUE (target.stateRestored);
    EXPECT_FALSE (target.restoredPresetFound);
    EXPECT_EQ (target.restoredPresetName, "Gone Preset");
    EXPECT_EQ (target.currentPreset->name, "DEFAULT");
    EXPECT_NEAR (valueOf (target, "DryWet"), 42.0f, 1.0e-4f);
}

TEST_F (PresetStateTest, LowerCaseRootIsAcceptedAndOutOfRangeValuesAreLimited)
{
    FlangerProcessor processor;
    // Lower-case root and lower-case preset name. 500 lies above the DryWet range, and -1e999 lies
    // beyond float range.
    restore (processor, chunk ("<parameters PresetName=\"4bars\"><PARAM id=\"DryWet\" value=\"500\"/>"
                               "<PARAM id=\"Width\" value=\"nan\"/><PARAM id=\"InputGain\" value=\"-1e999\"/></parameters>"));

    EXPECT_TRUE (processor.stateRestored);
    // Limited to the top of the range, 100.
    EXPECT_EQ (valueOf (processor, "DryWet"), 100.0f);
    EXPECT_EQ (valueOf (processor, "Width"), 0.0f) << "a value that is no number takes the default";
    // Read as no finite number, so the gain takes 0 rather than its range minimum.
    EXPECT_EQ (valueOf (processor, "InputGain"), 0.0f);
    // Saving always writes the root as Parameters and the preset name in upper case.
    EXPECT_TRUE (textOf (stateOf (processor)).contains ("<Parameters PresetName=\"4BARS\""));
}

TEST_F (PresetStateTest, ValuesThatAreNoFiniteNumberTakeTheDefaultAndNeverReachAState)
{
    // Texts JUCE must never convert (its reading overflows an int on absurd exponents), and texts
    // and numbers that no float parameter can hold.
    const char* const texts[] = { "nan", "-inf", "1e99999999999", "0e99999999999", "-1e-99999999999", "1e39", "abc", "" };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        FlangerProcessor processor;
        // Only DryWet gets the bad text; Width's 0.25 shows that the rest of the chunk is still
        // applied.
        restore (processor, chunk (juce::String ("<Parameters PresetName=\"4bars\"><PARAM id=\"DryWet\" value=\"") + text
                                   + "\"/><PARAM id=\"Width\" value=\"0.25\"/></Parameters>"));

        ASSERT_TRUE (processor.stateRestored);
        EXPECT_EQ (valueOf (processor, "DryWet"), 100.0f) << "the default";
        EXPECT_EQ (valueOf (processor, "Width"), 0.25f);
        // The default is what gets saved, not the bad text.
        EXPECT_TRUE (textOf (stateOf (processor)).contains ("<PARAM id=\"DryWet\" value=\"100.0\"/>"));

        // The same texts in a user preset file, which is read when the preset loads.
        const auto odd = userFolder().getChildFile ("Odd.fgprs");
        writeFile (odd, presetDocument ({ { "DryWet", text }, { "Width", "0.5" } }));
        processor.loadUserPresets();
        auto* wet = processor.valueTreeState.getParameter ("DryWet");
        // DryWet is moved to 50 first, so reading 100 afterwards proves the load set the default
        // and did not just keep the old value.
        wet->setValueNotifyingHost (wet->convertTo0to1 (50.0f));
        ASSERT_TRUE (processor.selectUserPresetFile (odd, true));
        EXPECT_EQ (valueOf (processor, "DryWet"), 100.0f) << "the default";
        EXPECT_EQ (valueOf (processor, "Width"), 0.5f);
        EXPECT_TRUE (textOf (stateOf (processor)).contains ("<PARAM id=\"DryWet\" value=\"100.0\"/>"));
    }

    // A non-finite value that got into the tree by another road is not saved either.
    FlangerProcessor processor;
    auto* wet = processor.valueTreeState.getParameter ("DryWet");
    // Puts NaN directly into the parameter's position, bypassing any text parsing.
    wet->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    const auto saved = juce::parseXML (textOf (stateOf (processor)));
    ASSERT_NE (saved, nullptr);
    for (const auto* child : saved->getChildIterator())
        EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->getStringAttribute ("id");
    EXPECT_EQ (saved->getChildByAttribute ("id", "DryWet")->getStringAttribute ("value"), "100.0");
}

TEST_F (PresetStateTest, HostileChunksLeaveTheStateUnchanged)
{
    FlangerProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    setValue (processor, "DryWet", 33.0f);
    const auto before = treeText (processor);

    const juce::String good ("<Parameters PresetName=\"ASTRAL\"><PARAM id=\"DryWet\" value=\"77\"/></Parameters>");
    const auto goodChunk = chunk (good);

    // Each case must leave the tree text unchanged, must not mark the state restored, and must
    // keep 4BARS as the current preset.
    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.emplace_back ("empty", juce::MemoryBlock());
    // Only the magic and the length field, with no text after them.
    cases.emplace_back ("eight bytes", juce::MemoryBlock (goodChunk.getData(), 8));
    cases.emplace_back ("wrong magic", chunk (good, 0, 0x21324357));
    // An adjustment equal to the text length makes the length field 0.
    cases.emplace_back ("zero length", chunk (good, -static_cast<int> (good.getNumBytesAsUTF8())));
    // Five less than that, so the length field is -5.
    cases.emplace_back ("negative length", chunk (good, -static_cast<int> (good.getNumBytesAsUTF8()) - 5));
    // The length stops 10 bytes short, inside the closing tag.
    cases.emplace_back ("length cuts the element", chunk (good, -10));
    cases.emplace_back ("length cuts a value", chunk (good, -25));
    // The first 20 bytes: the length field claims the whole text, but only 12 bytes of it follow.
    cases.emplace_back ("huge length on a short block", juce::MemoryBlock (goodChunk.getData(), 20));
    cases.emplace_back ("not XML", chunk ("this is not xml at all"));
    cases.emplace_back ("wrong root", chunk ("<Parameterz><PARAM id=\"DryWet\" value=\"77\"/></Parameterz>"));
    // 50,000 nested elements that are never closed.
    cases.emplace_back ("deep nesting", chunk ("<Parameters>" + juce::String::repeatedString ("<a>", 50000) + "</Parameters>"));
    // An entity that refers to itself twice.
    cases.emplace_back ("entity expansion", chunk ("<!DOCTYPE Parameters [<!ENTITY a \"&a;&a;\">]><Parameters PresetName=\"&a;\"/>"));

    for (const auto& [what, block] : cases)
    {
        restore (processor, block);
        EXPECT_EQ (treeText (processor), before) << what;
        EXPECT_FALSE (processor.stateRestored) << what;
        EXPECT_EQ (processor.currentPreset->name, "4BARS") << what;
    }

    // A null pointer with a non-zero size must also change nothing.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (treeText (processor), before);
}

TEST_F (PresetStateTest, RandomlyCorruptedChunksNeverBreakTheParameters)
{
    FlangerProcessor source;
    setValue (source, "DelayTime", 7.0f);
    const auto original = stateOf (source);

    FlangerProcessor processor;
    // The fixed seed makes the same damage happen on every run.
    std::mt19937 random (1234);

    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock block (original);
        auto* bytes = static_cast<unsigned char*> (block.getData());
        // Overwrites 1 to 8 random bytes at random positions, which may hit the header, the XML or
        // the trailing zero.
        const int flips = 1 + static_cast<int> (random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % block.getSize()] = static_cast<unsigned char> (random());

        // Every third round also truncates the block to a random shorter size, which may be 0.
        if (round % 3 == 0)
            block.setSize (random() % block.getSize());

        restore (processor, block);

        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            // Whatever was or was not restored, every host position stays finite and within 0..1.
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << round;
        }
    }
}

TEST_F (PresetStateTest, StateRestoredBeforeTheFirstPrepareSurvivesIt)
{
    juce::MemoryBlock saved;
    {
        FlangerProcessor source;
        ASSERT_TRUE (source.selectPresetByName ("Heavy", true));
        setValue (source, "DryWet", 37.0f);
        saved = stateOf (source);
    }

    FlangerProcessor processor;
    restore (processor, saved);
    // The prepare comes after the restore and must not replace the restored values with the
    // default preset.
    processor.prepareToPlay (48000.0, 512);

    // The restored values stay in the tree and the default preset is not loaded over them.
    EXPECT_NEAR (valueOf (processor, "DryWet"), 37.0f, 1.0e-4f);
    EXPECT_EQ (valueOf (processor, "Polarity"), 1.0f);
    ASSERT_NE (processor.currentPreset, nullptr);
    EXPECT_EQ (processor.currentPreset->name, "HEAVY");

    // ...and the kernel starts from them at once.
    auto& kernel = processor.getKernel();
    kernel.applyPendingParameterChanges();
    const auto& parameters = kernel.getParameters();
    EXPECT_NEAR (parameters.findById ("DryWet")->smoother->target, 37.0f, 1.0e-4f);
    EXPECT_EQ (parameters.findById ("DryWet")->smoother->remaining, 0u);
    EXPECT_EQ (parameters.findById ("Polarity")->currentValue, 1.0f);
    // The preset's negative feedback reaches the kernel's smoother target.
    EXPECT_NEAR (parameters.findById ("DelayFeedback")->smoother->target, -0.9f, 1.0e-5f);
}

TEST_F (PresetStateTest, HostStateCallsOnAnotherThreadWhileTheEditorWorks)
{
    FlangerProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const auto saved = stateOf (processor);

    // The host thread restores and saves 200 times while this thread loads presets, filters the
    // list and reloads user presets.
    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            restore (processor, saved);
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            EXPECT_GT (block.getSize(), 9u);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        // Cycles through preset indices 0 to 19.
        processor.loadPreset (i % 20, false);
        const auto list = processor.filteredPresets();
        // The filtered list must stay at 27 entries, even while restores run.
        EXPECT_EQ (list.size(), 27u);
        // Reloads user presets at i = 0, 50, 100 and 150.
        if (i % 50 == 0)
            processor.loadUserPresets();
    }

    // Joins the host thread before the final check, so the processor is no longer being touched
    // from two threads.
    host.join();
    EXPECT_NE (processor.currentPreset, nullptr);
}
