// A host resets the effect when it stops processing, and prepares it again before it starts anew.
// Either way nothing of what the kernel heard before may reach the next passage: after a reset,
// or a reset and a new preparation, a passage renders exactly as in a fresh kernel with the same
// parameter values, whatever the LFOs, the feedback and the envelope were doing.

#include "FlangerKernelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace FlangerParameter;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockLength = 512;

    struct Setting
    {
        int index;
        float value;
    };

    struct ResetCase
    {
        const char* name;
        std::vector<Setting> settings;
        bool playing; // synced LFOs follow a playing transport
    };

    void PrintTo (const ResetCase& c, std::ostream* os) { *os << c.name; }

    // Every case runs the envelope and both LFOs; LFO B is aimed at the delay time unless the case
    // says otherwise.
    const std::vector<Setting> modulated { { lfoDepthA, 70.0f }, { lfoDepthB, 60.0f }, { envelopeAmount, 80.0f },
                                           { width, 0.3f }, { dryWet, 80.0f } };

    std::vector<Setting> with (std::vector<Setting> settings)
    {
        settings.insert (settings.begin(), modulated.begin(), modulated.end());
        return settings;
    }

    const ResetCase resetCases[] = {
        { "FreeSineAndTriangleWithFeedback",
          with ({ { lfoSyncModeA, 1.0f }, { lfoSyncModeB, 1.0f }, { lfoTypeB, 1.0f }, { lfoFreeRateA, 3.0f },
                  { lfoFreeRateB, 5.0f }, { lfoPhaseA, 90.0f }, { delayFeedback, 0.9f } }),
          true },
        { "FreeRandomStepsWithoutFeedback",
          with ({ { lfoSyncModeA, 1.0f }, { lfoSyncModeB, 1.0f }, { lfoTypeA, 5.0f }, { lfoTypeB, 5.0f },
                  { lfoFreeRateA, 7.0f }, { lfoFreeRateB, 3.0f }, { lfoPhaseA, 90.0f }, { lfoPhaseB, -45.0f },
                  { delayFeedback, 0.0f } }),
          true },
        // Synced without a phase difference: the LFO smoothing runs in the delay loop, and each
        // block leaves its last stretch of the feedback path to the next.
        { "SyncedSineWithFeedbackOnLfoB",
          with ({ { lfoSyncRateA, 10.0f }, { lfoSyncRateB, 13.0f }, { lfoBDestination, 1.0f }, { delayFeedback, 0.8f } }),
          true },
        { "SyncedRandomStepsOnTheWidthWithFeedback",
          with ({ { lfoTypeA, 5.0f }, { lfoTypeB, 5.0f }, { lfoSyncRateA, 13.0f }, { lfoSyncRateB, 10.0f },
                  { lfoPhaseA, 90.0f }, { lfoBDestination, 2.0f }, { delayFeedback, 0.7f } }),
          true },
        { "SyncedSquareWithoutFeedbackThroughAHighPass",
          with ({ { lfoTypeA, 4.0f }, { lfoSyncRateA, 13.0f }, { delayFeedback, 0.0f }, { inputFilterType, 1.0f },
                  { inputFilterFrequency, 800.0f }, { inputFilterResonance, 3.0f } }),
          true },
        { "SyncedLfosFreeRunWhileTheTransportStands",
          with ({ { lfoTypeB, 5.0f }, { lfoSyncRateA, 10.0f }, { lfoSyncRateB, 13.0f }, { delayFeedback, 0.9f } }),
          false },
    };

    struct Restart
    {
        const char* name;
        std::function<void (FlangerDSPKernel&)> apply;
    };

    const Restart restarts[] = {
        { "reset", [] (FlangerDSPKernel& k) { k.reset(); } },
        { "reset and a new preparation", [] (FlangerDSPKernel& k) { k.reset(); k.prepareToPlay (2, sampleRate); } },
    };

    void apply (FlangerKernelRig& rig, const ResetCase& c)
    {
        for (const auto& s : c.settings)
            rig.set (s.index, s.value);
    }

    // Runs a signal in blocks from a host position, which moves on with each block while it plays.
    // The transport is handed over before every block, as the processor does.
    std::vector<std::vector<float>> render (FlangerKernelRig& rig, const std::vector<std::vector<float>>& input, double startQuarterNotes,
                                            bool playing)
    {
        juce::ScopedNoDenormals noDenormals;
        auto output = input;
        const int total = static_cast<int> (input[0].size());
        auto& transport = rig.kernel.transport;
        for (int offset = 0; offset < total; offset += blockLength)
        {
            const int length = std::min (blockLength, total - offset);
            float* table[2] = { output[0].data() + offset, output[1].data() + offset };
            rig.kernel.inputChannels[0] = table;
            rig.kernel.outputChannels[0] = table;
            transport.tempo = 120.0;
            transport.playing = playing;
            transport.positionInQuarterNotes = startQuarterNotes + (playing ? offset / sampleRate * transport.tempo / 60.0 : 0.0);
            rig.kernel.process (length);
        }
        return output;
    }

    std::vector<std::vector<float>> stereoNoise (size_t length, unsigned seed, float amplitude)
    {
        return { noise (length, seed, amplitude), noise (length, seed + 1, amplitude) };
    }

    // Where two renders first differ, bit for bit; empty when they are the same.
    std::string firstDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
    {
        for (size_t channel = 0; channel < a.size(); ++channel)
            for (size_t i = 0; i < a[channel].size(); ++i)
                if (std::memcmp (&a[channel][i], &b[channel][i], sizeof (float)) != 0)
                    return "channel " + std::to_string (channel) + ", sample " + std::to_string (i) + ": "
                         + std::to_string (a[channel][i]) + " instead of " + std::to_string (b[channel][i]);
        return {};
    }
}

class FlangerKernelReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P (FlangerKernelReset, Renders_a_passage_as_a_fresh_kernel_with_the_same_values)
{
    const auto& c = GetParam();
    const auto passage = stereoNoise (24000, 101, 0.5f);
    const float delayTarget = 6.5f;

    FlangerKernelRig fresh;
    apply (fresh, c);
    fresh.set (delayTime, delayTarget);
    const auto expected = render (fresh, passage, 16.0, c.playing);

    for (const auto& restart : restarts)
    {
        SCOPED_TRACE (restart.name);
        FlangerKernelRig used;
        apply (used, c);

        // A loud past that leaves something in every memory, ending with a glide of the delay time
        // under way and a change of it still waiting to be taken: the kernel must land both.
        render (used, stereoNoise (3 * 48000, 7, 0.9f), 3.0, c.playing);
        used.kernel.setParameter (delayTime, 12.0f, 48000);
        render (used, stereoNoise (blockLength, 8, 0.9f), 40.0, c.playing);
        used.kernel.setParameter (delayTime, delayTarget, 48000);
        restart.apply (used.kernel);

        EXPECT_EQ (firstDifference (render (used, passage, 16.0, c.playing), expected), "");
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, FlangerKernelReset, ::testing::ValuesIn (resetCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (FlangerKernelReset, Clears_the_meters)
{
    FlangerKernelRig rig;
    rig.set (envelopeAmount, 100.0f);
    rig.set (lfoDepthB, 40.0f);
    render (rig, stereoNoise (8192, 3, 0.9f), 0.0, false);
    ASSERT_NE (rig.kernel.meterBuffer (envelopeMeter)[0].load(), 0.0f);

    rig.kernel.reset();

    for (int meter : { lfoAMeter, lfoBMeter, envelopeMeter })
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (rig.kernel.meterBuffer (meter)[channel].load(), 0.0f)
                << rig.kernel.getParameters()[static_cast<size_t> (meter)]->id << ", channel " << channel;
}

TEST (FlangerKernelReset, Before_the_first_preparation_keeps_the_values_handed_over)
{
    // A host may stop processing before it first activates the effect: the first preparation
    // still starts every parameter at the value handed to it.
    FlangerDSPKernel kernel;
    kernel.setParameter (delayTime, 7.0f, 0);
    kernel.reset();
    kernel.prepareToPlay (2, sampleRate);

    EXPECT_EQ (kernel.getParameters()[delayTime]->smoother->currentValue(), 7.0f);
}
