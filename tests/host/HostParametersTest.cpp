// The parameters as a DAW sees them through the VST3 edit controller.

#include "FlangerModule.h"
#include "LeanVst3Plugin.h"
#include "TestSignal.h"

#include <cmath>
#include <vector>

namespace
{
    enum class Kind
    {
        // Its step count is expected to be zero and its default text is expected to be the default
        // printed to two decimals, the same as plainFloat; only the expected normalised default is
        // written out for this kind.
        plainFloat,     // linear range
        convertedFloat, // range through the plug-in's own converter pair
        integer,
        toggle
    };

    // Each row describes one host parameter, and the row's position is the index the host must
    // give it; the first two tests walk the table and the host's list side by side.
    struct ExpectedParameter
    {
        const char* id;
        Kind kind;
        double minimum;
        double maximum;
        double defaultValue;
        double normalisedDefault; // what the host reads; NaN: linear position of the default
    };

    // NaN marks rows whose expected normalised default is computed by linearPosition instead; it
    // is tested with std::isnan because NaN compares unequal to everything, itself included.
    constexpr double linear = std::numeric_limits<double>::quiet_NaN();

    // Host order: the processor's parameter list without its three meters, then JUCE's bypass.
    const ExpectedParameter expectedParameters[] = {
        { "DryWet", Kind::plainFloat, 0, 100, 100, linear },
        { "InputGain", Kind::plainFloat, -30, 12, 0, linear },
        { "InputFilterFrequency", Kind::convertedFloat, 20, 20000, 400, 0.4337 },
        { "InputFilterResonance", Kind::plainFloat, -24, 24, 0, linear },
        { "InputFilterType", Kind::toggle, 0, 1, 0, linear },
        { "DelayTime", Kind::convertedFloat, 0.1, 10, 2.75, 0.5174 },
        { "DelayFeedback", Kind::plainFloat, -0.99, 0.99, 0.5, linear },
        { "LFOSyncModeA", Kind::integer, 0, 1, 0, linear },
        { "LFOFreeRateA", Kind::convertedFloat, 0.025, 10, 1, 0.4606 },
        { "LFOSyncRateA", Kind::integer, 0, 17, 4, linear },
        { "LFOOffsetA", Kind::plainFloat, 0, 100, 0, linear },
        { "LFODepthA", Kind::plainFloat, 0, 100, 50, linear },
        { "LFOSyncModeB", Kind::integer, 0, 1, 0, linear },
        { "LFOFreeRateB", Kind::convertedFloat, 0.025, 10, 1, 0.4606 },
        { "LFOSyncRateB", Kind::integer, 0, 17, 4, linear },
        { "LFOOffsetB", Kind::plainFloat, 0, 100, 0, linear },
        { "LFODepthB", Kind::plainFloat, 0, 100, 0, linear },
        { "EnvelopeAttack", Kind::plainFloat, 1, 100, 20, linear },
        { "EnvelopeRelease", Kind::plainFloat, 50, 1000, 200, linear },
        { "EnvelopeAmount", Kind::plainFloat, -100, 100, 0, linear },
        { "LFOPhaseA", Kind::plainFloat, -180, 180, 0, linear },
        { "LFOPhaseB", Kind::plainFloat, -180, 180, 0, linear },
        { "Width", Kind::plainFloat, -1, 1, 0, linear },
        { "LFOTypeA", Kind::integer, 0, 5, 0, linear },
        { "LFOTypeB", Kind::integer, 0, 5, 0, linear },
        { "LFOBDestination", Kind::integer, 0, 2, 0, linear },
        { "Polarity", Kind::integer, 0, 1, 0, linear },
    };

    // Twenty-seven rows; the host's list must hold exactly one more entry, the bypass, at its end.
    constexpr size_t expectedCount = std::size (expectedParameters);

    // The VST3 ID JUCE's client gives a parameter: the 31-multiplier hash of its string ID's code
    // points, wrapping at 32 bits, with the top bit cleared.
    uint32_t expectedVstId (const char* id)
    {
        // Worked through for "ab": 0 * 31 + 97 = 97, then 97 * 31 + 98 = 3105, which the mask
        // leaves as it is.
        uint32_t hash = 0;
        for (const auto codePoint : juce::String (id))
            hash = hash * 31u + static_cast<uint32_t> (codePoint);

        // The mask only matters once the hash reaches bit 31: 0x80000001 becomes 1.
        return hash & 0x7FFFFFFFu;
    }

    double linearPosition (const ExpectedParameter& p)
    {
        // Where the default sits between the ends, from 0 to 1: InputGain's 0 in -30..12 gives 30
        // / 42 ≈ 0.7143, DryWet's 100 in 0..100 gives 1. Every row has its maximum above its
        // minimum, so the division never meets zero.
        return (p.defaultValue - p.minimum) / (p.maximum - p.minimum);
    }

    // Every test gets a freshly loaded instance, so values one test sets never reach another;
    // infos is a snapshot taken before the test runs.
    class HostParametersTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            plugin = loadFlanger();
            ASSERT_NE (plugin, nullptr);
            // Read only after the null check: a failed ASSERT returns from SetUp, and the test
            // body is then not run.
            infos = plugin->getParameterInfos();
        }

        std::unique_ptr<HostedPlugin> plugin;
        std::vector<HostedParameterInfo> infos;
    };
}

TEST_F (HostParametersTest, HostSeesTheFlangerParametersInListOrderThenBypass)
{
    // Exactly one entry beyond the table, so the bypass can only be the last one, which
    // infos.back() reads below.
    ASSERT_EQ (infos.size(), expectedCount + 1);

    for (size_t i = 0; i < expectedCount; ++i)
    {
        const auto& expected = expectedParameters[i];
        const auto& actual = infos[i];
        SCOPED_TRACE (expected.id);

        // The index must equal the table position, so a reordered parameter list fails here and
        // not just on the name.
        EXPECT_EQ (actual.index, static_cast<int> (i));
        EXPECT_EQ (actual.name, expected.id); // the name is the string ID
        EXPECT_EQ (actual.vstId, expectedVstId (expected.id));
        EXPECT_TRUE (actual.automatable);
        EXPECT_FALSE (actual.isBypass);
    }

    const auto& bypass = infos.back();
    EXPECT_TRUE (bypass.isBypass);
    EXPECT_EQ (bypass.vstId, 0x62797073u); // "byps"
    EXPECT_EQ (bypass.name, "Bypass");
    // The bypass starts off, at exactly 0, and has a single step: off or on.
    EXPECT_EQ (bypass.defaultNormalised, 0.0f);
    EXPECT_EQ (bypass.stepCount, 1);
}

TEST_F (HostParametersTest, DefaultsAndStepCountsMatchEachKind)
{
    // Only a lower bound here, so the loop can index every row; the exact count and the bypass are
    // the first test's concern.
    ASSERT_GE (infos.size(), expectedCount);

    for (size_t i = 0; i < expectedCount; ++i)
    {
        const auto& expected = expectedParameters[i];
        const auto& actual = infos[i];
        SCOPED_TRACE (expected.id);

        // Converted ranges are not linear, so their defaults are written out:
        // InputFilterFrequency's 400 in 20..20000 is expected at 0.4337, where the linear position
        // would be about 0.0190.
        const double normalised = std::isnan (expected.normalisedDefault) ? linearPosition (expected) : expected.normalisedDefault;
        // The tolerance matches the four decimals the written-out defaults carry.
        EXPECT_NEAR (actual.defaultNormalised, normalised, 1.0e-4);

        switch (expected.kind)
        {
            case Kind::toggle:
                EXPECT_EQ (actual.stepCount, 1);
                // InputFilterType is the only toggle; "lowshelf" is its first choice, the one at
                // its default of 0.
                EXPECT_EQ (actual.defaultText, "lowshelf");
                break;

            // LFOSyncRateA in 0..17 must report 17 steps, LFOTypeA in 0..5 five, and the sync
            // modes in 0..1 one.
            case Kind::integer:
                // Steps, not a continuum: a DAW offers the values themselves (JUCE's
                // AudioParameterInt would publish 0, continuous).
                EXPECT_EQ (actual.stepCount, static_cast<int> (expected.maximum - expected.minimum));
                break;

            case Kind::plainFloat:
            case Kind::convertedFloat:
                EXPECT_EQ (actual.stepCount, 0);
                // juce::String (double, 2) prints a fixed two decimals, so DryWet's default must
                // read "100.00" and InputGain's "0.00".
                EXPECT_EQ (actual.defaultText, juce::String (expected.defaultValue, 2));
                break;
        }
    }
}

TEST_F (HostParametersTest, ChoicesShowTheNamesTheEditorShowsAcrossTheirRange)
{
    using Names = std::vector<juce::String>;
    const Names shapes { "sin", "tri", "saw", "isaw", "sqr", "rand" };
    const Names sync { "Beat", "Free" };
    const std::pair<const char*, Names> choices[] = {
        { "InputFilterType", { "lowshelf", "hipass" } },
        { "LFOSyncModeA", sync },
        { "LFOSyncModeB", sync },
        { "LFOTypeA", shapes },
        { "LFOTypeB", shapes },
        { "LFOBDestination", { "Time", "Feedback", "Width" } },
        { "Polarity", { "+", "-" } },
    };

    for (const auto& [id, names] : choices)
    {
        SCOPED_TRACE (id);
        auto* parameter = plugin->findParameter (id);
        ASSERT_NE (parameter, nullptr);

        // The number of gaps between choices: two names give one step, positions 0 and 1; six
        // shapes give five, positions 0, 0.2, 0.4, 0.6, 0.8 and 1.
        const int steps = static_cast<int> (names.size()) - 1;
        for (int step = 0; step <= steps; ++step)
        {
            // LFOBDestination's step 1 of 2 gives 0.5, which must read "Feedback".
            const auto value = static_cast<float> (step) / static_cast<float> (steps);
            EXPECT_EQ (parameter->getText (value, 64), names[static_cast<size_t> (step)]);

            // A plain value set by the host lands on the same normalised position and shows its name.
            ASSERT_TRUE (plugin->setParameterPlain (id, step));
            // The plain step must land on the same grid position that getText was asked about just
            // before.
            EXPECT_NEAR (parameter->getValue(), value, 1.0e-6);
            EXPECT_EQ (plugin->getParameterText (id), names[static_cast<size_t> (step)]);
        }
    }
}

TEST_F (HostParametersTest, SyncedRatesAreShownAsBeatDivisions)
{
    // The current values are the default preset's: "4/1" and "5/16".
    for (const auto& [id, current] : { std::pair { "LFOSyncRateA", "4/1" }, std::pair { "LFOSyncRateB", "5/16" } })
    {
        SCOPED_TRACE (id);
        auto* parameter = plugin->findParameter (id);
        ASSERT_NE (parameter, nullptr);

        // Position 4/17 is step 4 of the 0..17 range, the table's default, and must read "2/1" for
        // both LFOs whatever each currently holds: getText is asked about a position, not about
        // the current value.
        EXPECT_EQ (parameter->getText (4.0f / 17.0f, 64), "2/1");
        // The current text comes from the value the instance holds, which is not the parameter
        // default.
        EXPECT_EQ (parameter->getCurrentValueAsText(), current);
    }
}

TEST_F (HostParametersTest, PlainValuesSetThroughTheHostAreShownBack)
{
    const struct
    {
        const char* id;
        double plain;
        double shown;
    } cases[] = {
        { "DryWet", 42.5, 42.5 },
        { "DryWet", 150.0, 100.0 },  // beyond the range: clamped
        { "InputGain", -40.0, -30.0 },
        { "InputFilterFrequency", 1000.0, 1000.0 },
        { "DelayTime", 5.0, 5.0 },
        { "DelayFeedback", -0.5, -0.5 },
        { "EnvelopeRelease", 50.0, 50.0 },
        { "Width", 1.0, 1.0 },
        { "InputFilterType", 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.plain));
        ASSERT_TRUE (plugin->setParameterPlain (c.id, c.plain));

        const auto text = plugin->getParameterText (c.id);
        // The switch shows a choice name instead of a number, so plain 1 is checked as its second
        // name.
        if (juce::String (c.id) == "InputFilterType")
            EXPECT_EQ (text, "hipass");
        else
            EXPECT_NEAR (text.getDoubleValue(), c.shown, 0.011) << text;
    }
}

TEST_F (HostParametersTest, ValuesOnTheHundredthsAreHeldExactlyAndTheRangesEndsStayReachable)
{
    // Plain values as a host sends them: typed into its parameter box (the plug-in converts the
    // text), or as the normalised position the plug-in gives that text.
    const struct
    {
        const char* id;
        double plain;
    } cases[] = {
        { "LFOFreeRateA", 0.5 },   // typed
        { "LFOFreeRateA", 2.0 },   // a DAW's automation value
        { "LFOFreeRateB", 1.0 },   // the default
        { "LFOFreeRateA", 0.2 },
        { "LFOFreeRateA", 0.025 }, // the range's ends, off the grid and on it
        { "LFOFreeRateA", 10.0 },
        { "DelayTime", 2.75 },
        { "DelayTime", 0.1 },
        { "DelayFeedback", 0.85 },
        { "DelayFeedback", -0.99 },
        { "InputFilterFrequency", 1234.56 },
        { "Width", 0.32 },
        { "DryWet", 81.28 },
    };

    juce::AudioBuffer<float> block (2, 512);

    // Each case runs twice: once as a plain value, and once as the normalised position that
    // getValueForText gives for the same number as text.
    for (const bool asPosition : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.plain) + (asPosition ? " as a position" : " as text"));
            auto* parameter = plugin->findParameter (c.id);
            ASSERT_NE (parameter, nullptr);

            // Away first, so that every case is a change.
            ASSERT_TRUE (plugin->setParameterNormalised (c.id, parameter->getValue() < 0.5f ? 0.9f : 0.1f));
            block.clear();
            // This block carries the away value to the processor, so the case's own value is a
            // real change there.
            plugin->process (block);

            if (asPosition)
                ASSERT_TRUE (plugin->setParameterNormalised (c.id, parameter->getValueForText (juce::String (c.plain))));
            else
                ASSERT_TRUE (plugin->setParameterPlain (c.id, c.plain));

            block.clear();
            // This block carries the case's value to the processor before the state is read.
            plugin->process (block);

            // Compared as floats: the value savedValues gives for this ID must round to the same
            // float as the value sent, so 0.2 or 81.28 must not drift on their way through the
            // normalised position.
            EXPECT_EQ (static_cast<float> (savedValues (*plugin)[c.id]), static_cast<float> (c.plain));
            // Exact, not within a tolerance: the display must show the sent number itself, for
            // example 1234.56 and not 1234.55.
            EXPECT_EQ (plugin->getParameterText (c.id).getDoubleValue(), c.plain) << plugin->getParameterText (c.id);
        }
    }
}

TEST (HostSwitchTest, ASwitchHoldsWhatAValueBetweenItsEndsMeansAndSoundsLikeIt)
{
    // Driven as a DAW drives it over plain VST3: its own editor sets the edit controller, its
    // automation reaches the processor with the blocks.
    const auto load = []
    {
        LeanVst3Plugin::Setup setup;
        setup.playing = false;
        juce::String error;
        auto plugin = LeanVst3Plugin::load (flangerBundle(), setup, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    };

    // The output of a passage with the filter type automated to this value.
    const auto render = [&load] (double normalised, double& controllerReadsBack)
    {
        // A fresh instance for every render, so no filter or delay state carries over and two
        // renders of the same value can be compared sample for sample.
        auto plugin = load();
        const auto id = plugin->findParameter ("InputFilterType");
        EXPECT_TRUE (id.has_value());

        constexpr int blockLength = 512;
        // Sixteen blocks of 512, 8192 samples per channel.
        auto passage = testSignal (2, 16 * blockLength);
        for (int start = 0; start < passage.getNumSamples(); start += blockLength)
        {
            // Queued before the second block, so the first block runs at the default and the other
            // fifteen with the sent value.
            if (start == blockLength)
                EXPECT_TRUE (plugin->queueChange (*id, normalised));

            // Input and output pointers are the same, so each block is processed in place.
            float* channels[] = { passage.getWritePointer (0, start), passage.getWritePointer (1, start) };
            EXPECT_TRUE (plugin->process (channels, channels, blockLength));
        }

        std::vector<float> output (passage.getReadPointer (0), passage.getReadPointer (0) + passage.getNumSamples());
        // Both channels are laid end to end in one vector, so a single comparison covers the whole
        // output.
        output.insert (output.end(), passage.getReadPointer (1), passage.getReadPointer (1) + passage.getNumSamples());

        // What the processor holds, as the controller reads it from the component's state.
        EXPECT_TRUE (plugin->updateControllerFromComponent());
        // -1 when no value can be read, which equals neither 0 nor 1.
        controllerReadsBack = plugin->controllerValue (*id).value_or (-1.0);
        return output;
    };

    double readBack = 0.0;
    const auto off = render (0.0, readBack);
    EXPECT_EQ (readBack, 0.0);
    const auto on = render (1.0, readBack);
    EXPECT_EQ (readBack, 1.0);
    ASSERT_NE (off, on) << "the passage tells the two filter types apart";

    // Values between the ends: below 0.5 they must mean the first choice and from 0.5 up the
    // second, so 0.49 must sound like 0 and 0.5 like 1.
    for (const auto& [sent, meant] : { std::pair { 0.27, 0.0 }, std::pair { 0.49, 0.0 }, std::pair { 0.5, 1.0 }, std::pair { 0.73, 1.0 } })
    {
        SCOPED_TRACE (juce::String (sent) + " means " + juce::String (meant));

        // The rendered output must equal the matching end's output exactly, not merely come close
        // to it.
        EXPECT_EQ (render (sent, readBack), meant == 0.0 ? off : on);
        EXPECT_EQ (readBack, meant);

        // Set through the edit controller, the value reads back as what it means.
        auto plugin = load();
        const auto id = plugin->findParameter ("InputFilterType");
        ASSERT_TRUE (id.has_value());
        ASSERT_TRUE (plugin->setControllerValue (*id, sent));
        EXPECT_EQ (plugin->controllerValue (*id), meant);
    }
}

TEST_F (HostParametersTest, ParametersAreFoundByNameAndByVstId)
{
    auto* byName = plugin->findParameter ("DelayTime");
    ASSERT_NE (byName, nullptr);

    const auto id = expectedVstId ("DelayTime");
    // The VST ID written in decimal finds the same parameter as its string ID.
    EXPECT_EQ (plugin->findParameter (juce::String (id)), byName);
    // The same VST ID in hex with a "0x" prefix also finds it.
    EXPECT_EQ (plugin->findParameter ("0x" + juce::String::toHexString (static_cast<juce::int64> (id))), byName);
    EXPECT_EQ (plugin->findParameter ("byps"), plugin->getInstance().getBypassParameter());
    EXPECT_EQ (plugin->findParameter ("LFOAMeter"), nullptr); // meters are not host parameters
    // An unknown ID reports failure instead of setting anything.
    EXPECT_FALSE (plugin->setParameterPlain ("NoSuchParameter", 1.0));
}
