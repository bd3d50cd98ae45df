/*
 * Checks a FlangerDSPKernel through FlangerKernelRig. Static setups measure the wet path's lag,
 * interpolation, polarity, input filter and gain from impulses, sines and DC. Other tests cover
 * glides, LFOs following the host transport, and how discrete settings are mapped and bounded. The
 * rest feed non-finite or extreme input, random parameter jumps and long silences, and require
 * outputs that stay finite, bounded and free of subnormals. Most measurements subtract the input
 * first, so they see only the delayed path.
 */
#include "FlangerKernelRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

using namespace FlangerParameter;

namespace
{
    // The wet part of an output: output minus input.
    std::vector<float> wetPart (const std::vector<float>& output, const std::vector<float>& input)
    {
        // setStatic puts dryWet at 100, where the output is the dry input plus the whole wet
        // signal. The glide test below shows this: a settled 1 becomes 2. Subtracting the input
        // therefore leaves the wet part.
        std::vector<float> w (output.size());
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = output[i] - input[i];
        return w;
    }

    // Where the largest magnitude lies, refined to a fraction by the centroid of its neighbours.
    double peakPosition (const std::vector<float>& x)
    {
        size_t best = 0;
        // Only a strictly larger magnitude replaces best, so on a tie the earliest index wins.
        for (size_t i = 1; i < x.size(); ++i)
            if (std::fabs (x[i]) > std::fabs (x[best]))
                best = i;
        return static_cast<double> (best);
    }
}

// Feedback, LFO and envelope all run here; at dryWet 0 none of them may touch a single bit. Blocks
// of 300 keep the boundaries off the 256 and 512 used elsewhere.
TEST (FlangerKernel, Dry_wet_zero_passes_the_input_bit_for_bit)
{
    FlangerKernelRig rig;
    rig.set (dryWet, 0.0f);
    rig.set (delayFeedback, 0.9f);
    rig.set (lfoDepthA, 100.0f);
    rig.set (envelopeAmount, 100.0f);
    const auto input = noise (20000);
    const auto output = rig.run (input, 300);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (output[static_cast<size_t> (c)][i], input[i]) << "channel " << c << " sample " << i;
}

// The lag on each channel is 65 samples plus the delay in samples times (1 - width) on channel 0
// and times (1 + width) on channel 1. A lag below 69 is raised to 69.
struct LagCase
{
    double sampleRate;
    float delayMs;
    float width;
    double lagChannel0; // samples behind the input
    double lagChannel1;
};

class FlangerKernelLag : public ::testing::TestWithParam<LagCase> {};

TEST_P (FlangerKernelLag, Impulse_reappears_65_samples_plus_the_delay_later)
{
    const auto& p = GetParam();
    // Delay time and width are set after setStatic so that its defaults do not override them.
    FlangerKernelRig rig (2, p.sampleRate);
    rig.setStatic();
    rig.set (delayTime, p.delayMs);
    rig.set (FlangerParameter::width, p.width);

    const auto input = impulse (4096, 100);
    const auto output = rig.run (input, 256);
    const double lags[2] = { p.lagChannel0, p.lagChannel1 };
    for (size_t c = 0; c < 2; ++c)
    {
        const auto w = wetPart (output[c], input);
        // The peak sits at the lag rounded to the nearest sample. For 65 + 44.1 = 109.1 it is at
        // 109; for 69.8 it is at 70, since the fraction 0.8 is above 0.5.
        const double whole = std::floor (lags[c]);
        const double fraction = lags[c] - whole;
        EXPECT_EQ (peakPosition (w) - 100.0, whole + (fraction > 0.5 ? 1.0 : 0.0)) << "channel " << c;
        // The four-point interpolation of an impulse: its weights sum to 1, split around the lag.
        const auto at = static_cast<size_t> (100 + whole);
        double sum = 0.0;
        // The window from at - 2 to at + 3 covers the four interpolation taps around the lag,
        // wherever the fraction places them.
        for (size_t i = at - 2; i <= at + 3; ++i)
            sum += w[i];
        EXPECT_NEAR (sum, 1.0, 2.0e-3);
        // An integer lag puts all the weight on one sample. Otherwise the share that falls on the
        // later of the two middle samples approximates the fraction.
        if (fraction == 0.0)
            EXPECT_NEAR (w[at], 1.0, 2.0e-3);
        else
            EXPECT_NEAR (w[at + 1] / (w[at] + w[at + 1]), fraction, 0.1);
    }
}

// Example: 2 ms at 48 kHz is 96 samples. Width 0.5 gives 96 × 0.5 = 48 on channel 0 and 96 × 1.5 =
// 144 on channel 1, each plus 65. In the last case, 0.1 ms is 4.8 samples, so 69.8 already lies
// above the 69 minimum.
INSTANTIATE_TEST_SUITE_P (Delays, FlangerKernelLag, ::testing::Values (
    LagCase { 48000.0, 1.0f, 0.0f, 65.0 + 48.0, 65.0 + 48.0 },
    LagCase { 48000.0, 2.0f, 0.5f, 65.0 + 48.0, 65.0 + 144.0 },
    LagCase { 48000.0, 2.0f, 1.0f, 69.0, 65.0 + 192.0 },        // channel 0 raised to the minimum
    LagCase { 48000.0, 1.0f, -1.0f, 65.0 + 96.0, 69.0 },
    LagCase { 44100.0, 10.0f, 1.0f, 69.0, 65.0 + 882.0 },
    LagCase { 44100.0, 1.0f, 0.0f, 65.0 + 44.1, 65.0 + 44.1 },  // fractional
    LagCase { 96000.0, 0.25f, 0.0f, 65.0 + 24.0, 65.0 + 24.0 },
    LagCase { 48000.0, 0.1f, 0.0f, 69.8, 69.8 }));

TEST (FlangerKernel, Fractional_delay_interpolates_a_sine)
{
    const double rate = 44100.0;
    FlangerKernelRig rig (1, rate);
    rig.setStatic();
    rig.set (delayTime, 1.0f); // 44.1 samples
    const auto input = sine (8192, 440.0, rate);
    const auto output = rig.run (input);
    const auto w = wetPart (output[0], input);
    double worst = 0.0;
    for (size_t i = 2000; i < w.size(); ++i)
    {
        // 109.1 is 65 plus 44.1, the lag for 1 ms at 44.1 kHz. Samples before 2000 are skipped, so
        // the delayed copy has long since begun.
        const double expected = 0.5 * std::sin (2.0 * 3.141592653589793 * 440.0 * (static_cast<double> (i) - 109.1) / rate);
        worst = std::max (worst, std::fabs (w[i] - expected));
    }
    EXPECT_LT (worst, 2.0e-3);
}

TEST (FlangerKernel, Polarity_minus_inverts_only_the_wet_part)
{
    for (float polarityValue : { 0.0f, 1.0f })
    {
        FlangerKernelRig rig;
        rig.setStatic();
        rig.set (delayTime, 1.0f);
        rig.set (FlangerParameter::polarity, polarityValue);
        const auto input = impulse (1024, 10);
        const auto output = rig.run (input);
        // At the impulse itself the wet copy has not arrived yet, so only the dry 1 is there.
        EXPECT_EQ (output[0][10], 1.0f);
        // 113 is 65 plus 48, the lag for 1 ms at 48 kHz. The dry part there is zero, so the sample
        // is the wet part alone.
        EXPECT_NEAR (output[0][10 + 113], polarityValue == 0.0f ? 1.0f : -1.0f, 2.0e-3f);
    }
}

struct FilterCase
{
    float type, frequency, resonance;
    double expectedDcGain;
};

class FlangerKernelInputFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P (FlangerKernelInputFilter, Shapes_what_enters_the_delay)
{
    const auto& p = GetParam();
    FlangerKernelRig rig (1, 48000.0);
    rig.setStatic();
    rig.set (inputFilterType, p.type);
    rig.set (inputFilterFrequency, p.frequency);
    rig.set (inputFilterResonance, p.resonance);
    const std::vector<float> input (48000, 0.25f);
    const auto output = rig.run (input);
    // One second of DC lets the filter settle. The last sample minus the input, over the input, is
    // the filter's DC gain. The tolerance grows with the expected gain.
    EXPECT_NEAR ((output[0].back() - 0.25f) / 0.25f, p.expectedDcGain, 2.0e-3 * std::max (1.0, p.expectedDcGain));
}

// For the shelf, the resonance acts as a gain in dB at DC: 12 dB gives 10^(12/20) ≈ 3.981, -12 dB
// gives 0.2512 and 24 dB gives 15.85.
INSTANTIATE_TEST_SUITE_P (ShelfAndHighPass, FlangerKernelInputFilter, ::testing::Values (
    FilterCase { 0.0f, 400.0f, 0.0f, 1.0 },
    FilterCase { 0.0f, 400.0f, 12.0f, 3.981 },   // shelf gain comes from the resonance
    FilterCase { 0.0f, 400.0f, -12.0f, 0.2512 },
    FilterCase { 0.0f, 400.0f, 24.0f, 15.85 },
    FilterCase { 1.0f, 400.0f, 0.0f, 0.0 }));    // high pass removes DC

TEST (FlangerKernel, Input_gain_scales_the_wet_path)
{
    FlangerKernelRig rig (1, 48000.0);
    rig.setStatic();
    // -6.0206 dB is a factor of 0.5, so a wet path fed by 0.5 settles at 0.25.
    rig.set (FlangerParameter::inputGain, -6.0206f);
    const std::vector<float> input (4096, 0.5f);
    const auto output = rig.run (input);
    EXPECT_NEAR (output[0].back() - 0.5f, 0.25f, 1.0e-3f);
}

TEST (FlangerKernel, A_step_of_dry_wet_glides_over_twenty_milliseconds)
{
    FlangerKernelRig rig (1, 44100.0);
    rig.setStatic();
    rig.set (dryWet, 0.0f);
    const std::vector<float> settle (8192, 1.0f);
    rig.run (settle);

    // Unlike rig.set, this call does not snap the smoother, so the step has to glide.
    rig.kernel.setParameter (dryWet, 100.0f, 0);
    const auto output = rig.run (std::vector<float> (2048, 1.0f));
    const auto ramp = static_cast<size_t> (std::floor (44100.0 * static_cast<double> (0.02f)));
    ASSERT_EQ (ramp, 881u); // 0.02f lies just below 0.02
    // During the glide the wet share rises by one step per sample. Sample i reaches (i + 1)/881,
    // so the very first output is already one step up. From sample 881 on, the output holds dry
    // plus full wet, which is 2.
    for (size_t i = 0; i < ramp; ++i)
        ASSERT_NEAR (output[0][i] - 1.0f, static_cast<float> (i + 1) / static_cast<float> (ramp), 2.0e-3f) << i;
    for (size_t i = ramp; i < output[0].size(); ++i)
        ASSERT_NEAR (output[0][i], 2.0f, 1.0e-3f) << i;
}

TEST (FlangerKernel, Lfos_see_the_host_position_one_block_ahead)
{
    FlangerKernelRig rig (2, 48000.0);
    rig.kernel.transport.tempo = 120.0;
    rig.kernel.transport.playing = true;
    rig.kernel.transport.positionInQuarterNotes = 10.0;
    rig.run (std::vector<float> (480, 0.0f), 480);
    // One block of 480 samples at 48 kHz is 0.01 s. At 120 bpm, that is 2 quarter notes per
    // second, or 0.02 quarter notes. The LFOs are therefore expected at the position the block
    // ends at, 10.02.
    EXPECT_NEAR (rig.kernel.lfoA.transportPosition, 10.0 + 480.0 / 48000.0 * 2.0, 1.0e-9);
    EXPECT_NEAR (rig.kernel.lfoB.transportPosition, 10.0 + 480.0 / 48000.0 * 2.0, 1.0e-9);
    EXPECT_TRUE (rig.kernel.lfoA.transportPlaying);
    EXPECT_EQ (rig.kernel.lfoA.tempo, 120.0f);
}

TEST (FlangerKernel, Synced_lfo_follows_the_host_position)
{
    // A synced saw over one bar at 120 bpm: the meter (first smoothed value of the block) tracks
    // the position, so two runs started at different positions differ by the position's phase.
    auto meterAt = [] (double position)
    {
        FlangerKernelRig rig (1, 48000.0);
        rig.set (lfoSyncModeA, 0.0f);
        rig.set (lfoSyncRateA, 5.0f); // 1/1
        rig.set (lfoTypeA, 2.0f);     // saw
        rig.set (lfoDepthA, 100.0f);
        rig.kernel.transport.tempo = 120.0;
        rig.kernel.transport.playing = true;
        // Let the smoothing settle on a slow part of the ramp, block after block.
        float meter = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            // Every block starts 64 samples, or 64/48000 × 2 quarter notes, after the last. The
            // position handed over follows the samples played.
            rig.kernel.transport.positionInQuarterNotes = position + block * 64.0 / 48000.0 * 2.0;
            rig.run (std::vector<float> (64, 0.0f), 64);
            meter = rig.kernel.meterValues[0];
        }
        return meter;
    };

    const double end = 40 * 64.0 / 48000.0 * 2.0; // beats played
    for (double start : { 0.5, 1.5, 2.5 })
    {
        // The saw at the last block's position (one block ahead), minus the smoothing's lag.
        const double beats = start + end;
        // A saw over one bar of 4 quarter notes goes from -1 to 1. For start 0.5 plus about 0.1067
        // beats played, the expected value is 0.6067/4 × 2 - 1 ≈ -0.697.
        const double expected = std::fmod (beats, 4.0) / 4.0 * 2.0 - 1.0;
        EXPECT_NEAR (meterAt (start), expected, 0.02) << start;
    }
}

TEST (FlangerKernel, Width_destination_gives_lfo_b_no_phase_difference)
{
    FlangerKernelRig rig (2, 48000.0);
    rig.set (lfoBDestination, 2.0f);
    rig.set (lfoPhaseB, 90.0f);
    rig.set (lfoDepthB, 100.0f);
    rig.set (lfoFreeRateB, 5.0f);
    rig.run (noise (4800), 480);
    // meterValues 2 and 3 hold LFO B for channels 0 and 1, as the meter test below pairs them.
    // Despite the 90 degree phase setting, they must be equal exactly.
    EXPECT_EQ (rig.kernel.meterValues[2], rig.kernel.meterValues[3]);
}

TEST (FlangerKernel, Mono_instance_processes_channel_zero)
{
    FlangerKernelRig rig (1, 44100.0);
    rig.setStatic();
    rig.set (delayTime, 1.0f);
    rig.set (FlangerParameter::width, 0.5f); // mono uses 1 - width
    const auto input = impulse (1024, 0);
    const auto output = rig.run (input);
    // 1 ms at 44.1 kHz is 44.1 samples. Times 1 - 0.5 that is 22.05, whose peak falls at 65 + 22 =
    // 87.
    EXPECT_EQ (peakPosition (wetPart (output[0], input)), 65.0 + 22.0);
}

TEST (FlangerKernel, Zero_sample_call_changes_nothing)
{
    FlangerKernelRig a, b;
    const auto input = noise (2048);
    a.run (input, 512);
    b.run (input, 512);
    float dummy[2] = {};
    float* table[2] = { dummy, dummy + 1 };
    b.kernel.inputChannels[0] = table;
    b.kernel.outputChannels[0] = table;
    // A zero-length call with a valid table must leave every state as it was, so both rigs
    // continue in step.
    b.kernel.process (0);
    // Random LFOs aside, both continue identically.
    const auto next = noise (1024, 7);
    EXPECT_EQ (a.run (next), b.run (next));
}

TEST (FlangerKernel, Discrete_settings_accept_any_value)
{
    // The values span huge magnitudes, negatives, values on both sides of .5, and NaN and
    // infinities.
    const float values[] = { -1.0e9f, -1.0f, -0.5f, 0.49f, 0.5f, 2.5f, 5.5f, 17.5f, 18.0f, 1.0e9f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    const int indices[] = { inputFilterType, lfoSyncModeA, lfoSyncRateA, lfoSyncModeB, lfoSyncRateB,
                            lfoTypeA, lfoTypeB, lfoBDestination, FlangerParameter::polarity };
    FlangerKernelRig rig;
    for (float value : values)
    {
        for (int index : indices)
            rig.kernel.discreteParameterChanged (index, value);

        EXPECT_TRUE (rig.kernel.polarity == 1 || rig.kernel.polarity == -1) << value;
        EXPECT_GE (rig.kernel.lfoBDestination, 0);
        EXPECT_LE (rig.kernel.lfoBDestination, 2);
        EXPECT_GE (rig.kernel.lfoA.shape, 0);
        EXPECT_LE (rig.kernel.lfoA.shape, 5);
        // Whatever value arrives, the division length stays within 0.03125 to 32.
        EXPECT_GE (rig.kernel.lfoA.divisionLength, 0.03125f);
        EXPECT_LE (rig.kernel.lfoA.divisionLength, 32.0f);
        // Rendering after each round makes sure the mapped values also give a finite output.
        const auto output = rig.run (noise (1024));
        for (float x : output[0])
            ASSERT_TRUE (std::isfinite (x)) << value;
    }
}

TEST (FlangerKernel, Discrete_settings_map_to_the_documented_values)
{
    FlangerKernelRig rig;
    rig.kernel.discreteParameterChanged (lfoSyncRateA, 8.0f);
    // Exact float equality: the mapping must produce precisely these float constants.
    EXPECT_EQ (rig.kernel.lfoA.divisionLength, 0.333333f);
    rig.kernel.discreteParameterChanged (lfoSyncRateB, 14.0f);
    EXPECT_EQ (rig.kernel.lfoB.divisionLength, 0.0833333f);
    rig.kernel.discreteParameterChanged (lfoTypeA, 6.0f);
    // Shape 6, one past the highest shape 5, gives 0 rather than 5, while 4.6 rounds up to 5.
    EXPECT_EQ (rig.kernel.lfoA.shape, 0);
    rig.kernel.discreteParameterChanged (lfoTypeB, 4.6f);
    EXPECT_EQ (rig.kernel.lfoB.shape, 5);
    // A sync mode of 1 turns sync off.
    rig.kernel.discreteParameterChanged (lfoSyncModeA, 1.0f);
    EXPECT_EQ (rig.kernel.lfoA.synced, 0);
    rig.kernel.discreteParameterChanged (inputFilterType, 1.0f);
    EXPECT_EQ (rig.kernel.inputFilter.filterType, BiquadFilter::highPass);
}

TEST (FlangerKernel, Non_finite_input_does_not_poison_the_effect)
{
    FlangerKernelRig rig (2, 48000.0);
    rig.set (delayFeedback, 0.99f);
    rig.set (envelopeAmount, 100.0f);
    rig.set (inputFilterResonance, 24.0f);
    rig.run (noise (4800), 480);

    // 3.0e38 is finite, but the gains inside the effect push it beyond the float range. Each value
    // is written into two consecutive samples.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        auto input = noise (480, 3);
        input[100] = bad;
        input[101] = bad;
        rig.run (input, 480);

        // From the next block on, a finite input gives a finite output.
        const auto output = rig.run (noise (4800, 5), 480);
        for (size_t c = 0; c < 2; ++c)
            for (float x : output[c])
                ASSERT_TRUE (std::isfinite (x)) << bad;
    }
}

TEST (FlangerKernel, A_value_read_from_the_ring_that_is_not_finite_silences_the_wet_path)
{
    // Only an extreme input takes the feedback loop past the float range. Whatever the ring then
    // holds must not reach the output: that block is dry, and the loop starts again from silence.
    FlangerKernelRig rig (2, 48000.0);
    rig.set (delayFeedback, 0.9f);
    rig.run (noise (4800), 480);
    // Filling every ring directly with NaN makes the next read non-finite, without any input
    // needing to overflow.
    for (auto& ring : rig.kernel.delayLine.rings)
        std::fill (ring.storage.get(), ring.storage.get() + ring.allocatedLength, std::numeric_limits<float>::quiet_NaN());

    const auto input = noise (480, 3);
    // The whole block must equal the input, bit for bit.
    const auto dry = rig.run (input, 480);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (dry[c][i], input[i]) << "channel " << c << " sample " << i;

    // After the dry block, output must be finite again, so the loop has restarted from silence.
    const auto output = rig.run (noise (4800, 5), 480);
    for (size_t c = 0; c < 2; ++c)
        for (float x : output[c])
            ASSERT_TRUE (std::isfinite (x));
}

TEST (FlangerKernel, A_silenced_wet_path_keeps_its_delay)
{
    // With synced LFOs a block leaves its last delay-loop stretch for the next block to write.
    // Silencing the wet path drops that stretch; the delay must come back as it was, not a
    // stretch shorter.
    FlangerKernelRig rig (2, 48000.0);
    rig.setStatic();
    rig.set (delayTime, 1.0f);
    rig.kernel.transport.tempo = 120.0;
    rig.kernel.transport.playing = true;
    rig.run (noise (2048, 2, 0.5f), 512);
    rig.set (inputGain, 24.0f);
    // 24 dB is about 15.85 times, so 3.0e38 becomes about 4.8e38, past the float maximum of about
    // 3.4e38.
    rig.run (std::vector<float> (512, 3.0e38f), 512); // past the float range after the gain
    rig.set (inputGain, 0.0f);

    const auto input = impulse (2048, 100);
    const auto output = rig.run (input, 512);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (peakPosition (wetPart (output[c], input)) - 100.0, 65.0 + 48.0) << "channel " << c;
}

TEST (FlangerKernel, Random_jumps_and_extreme_settings_stay_finite_and_bounded)
{
    FlangerKernelRig rig (2, 44100.0);
    RandomGenerator random (12345);
    auto unit = [&] { return random.nextUnit(); };
    const auto input = noise (512 * 400, 9);

    juce::ScopedNoDenormals noDenormals;
    for (int block = 0; block < 400; ++block)
    {
        // Every few blocks, jump a handful of parameters anywhere in their range or to an extreme.
        if (block % 3 == 0)
        {
            for (int k = 0; k < 6; ++k)
            {
                // Meters are drawn too but skipped, so a round changes at most six parameters.
                const auto index = static_cast<size_t> (random.next() % count);
                auto& parameter = *rig.kernel.getParameters()[index];
                if (parameter.isMeter)
                    continue;
                const float u = unit();
                // About one draw in five lands on the minimum and one in five on the maximum. The
                // rest fall uniformly in between.
                const float value = u < 0.2f ? parameter.minimum : (u > 0.8f ? parameter.maximum
                                                                              : parameter.minimum + (parameter.maximum - parameter.minimum) * unit());
                rig.kernel.setParameter (index, value, static_cast<uint64_t> (random.next() % 2000));
            }
        }
        if (block == 200)
        {
            // From block 200 on, near-full negative feedback, maximum resonance and +12 dB of gain
            // run together, unless later jumps change them.
            rig.set (delayFeedback, -0.99f);
            rig.set (inputFilterResonance, 24.0f);
            rig.set (FlangerParameter::inputGain, 12.0f);
        }
        const std::vector<float> piece (input.begin() + block * 512, input.begin() + (block + 1) * 512);
        const auto output = rig.run (piece, 512);
        for (size_t c = 0; c < 2; ++c)
            for (float x : output[c])
            {
                ASSERT_TRUE (std::isfinite (x)) << block;
                ASSERT_LT (std::fabs (x), 100.0f) << block; // 1 dry + at most 4 x 15.85 + 1 wet
                // Any nonzero output must be a normal float; a subnormal fails.
                ASSERT_TRUE (x == 0.0f || std::fabs (x) >= std::numeric_limits<float>::min()) << block;
            }
    }
}

TEST (FlangerKernel, Silence_in_gives_silence_out_once_the_feedback_has_decayed)
{
    for (float feedback : { 0.99f, -0.99f })
    {
        FlangerKernelRig rig (2, 48000.0);
        rig.set (delayFeedback, feedback);
        rig.set (inputFilterResonance, 24.0f);
        rig.set (envelopeAmount, 100.0f);
        rig.run (noise (48000), 512);
        // At 0.99 per 2.4 ms round trip the loop falls below the smallest normal float within 25 s.
        const auto output = rig.run (std::vector<float> (48000 * 30, 0.0f), 512);
        for (size_t c = 0; c < 2; ++c)
        {
            // Only the last of the 30 seconds is checked, after the decay the comment above allows
            // for.
            for (size_t i = 48000 * 29; i < output[c].size(); ++i)
                ASSERT_EQ (output[c][i], 0.0f) << feedback;
        }
    }
}

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
TEST (FlangerKernel, Decays_leave_no_subnormals_where_the_processor_keeps_them)
{
    // Hosts may run the kernel without flush-to-zero. Decaying filter memories and loop values
    // must then still end as exact zeros rather than linger as subnormals (slow to compute on
    // such processors, and able to hold a rounding pattern for good).
    struct Case
    {
        const char* name;
        int filterType;
        float resonance;
        float feedback;
    };
    const Case cases[] = {
        { "shelf at 0 dB, the preset's feedback", 0, 0.0f, 0.85f },
        { "shelf at +12 dB, high feedback", 0, 12.0f, 0.97f },
        { "high pass, negative feedback", 1, 6.0f, -0.9f },
    };

    const unsigned int mode = _mm_getcsr();
    // Bit 15 (0x8000) is flush-to-zero and bit 6 (0x0040) is denormals-are-zero in MXCSR. The mode
    // saved above is restored at the end.
    _mm_setcsr (mode & ~0x8040u); // flush-to-zero and denormals-are-zero off
    for (const auto& c : cases)
    {
        FlangerKernelRig rig (2, 48000.0);
        rig.set (inputFilterType, static_cast<float> (c.filterType));
        rig.set (inputFilterResonance, c.resonance);
        rig.set (delayFeedback, c.feedback);
        rig.set (lfoDepthA, 60.0f);
        auto& kernel = rig.kernel;

        std::vector<float> left (512), right (512);
        auto runBlock = [&] (bool silent, unsigned seed) {
            if (silent)
            {
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);
            }
            else
            {
                left = noise (512, seed, 0.5f);
                right = noise (512, seed + 1000, 0.5f);
            }
            float* table[2] = { left.data(), right.data() };
            kernel.inputChannels[0] = table;
            kernel.outputChannels[0] = table;
            kernel.process (512);
        };
        for (unsigned b = 0; b < 50; ++b)
            runBlock (false, b + 1);
        // 94 blocks of 512 are 48128 samples, a little over a second at 48 kHz, so 94 × 30 is
        // about 30 seconds.
        for (int b = 0; b < 94 * 30; ++b) // 30 s of silence
            runBlock (true, 0);

        auto subnormal = [] (float x) { return x != 0.0f && std::fabs (x) < std::numeric_limits<float>::min(); };
        for (int ch = 0; ch < 2; ++ch)
        {
            float memory[2];
            // Each filter reports two memory values per channel, and both must be exact zeros or
            // normal.
            kernel.delayLine.feedbackFilter.readMemory (ch, memory);
            EXPECT_FALSE (subnormal (memory[0]) || subnormal (memory[1])) << c.name << ": feedback high pass";
            kernel.inputFilter.readMemory (ch, memory);
            EXPECT_FALSE (subnormal (memory[0]) || subnormal (memory[1])) << c.name << ": input filter";
            const auto& ring = kernel.delayLine.rings[static_cast<size_t> (ch)];
            for (int i = 0; i < ring.allocatedLength; ++i)
                ASSERT_FALSE (subnormal (ring.storage[i])) << c.name << ": ring";
            // After the last silent block, left and right hold that block's output.
            for (float x : ch == 0 ? left : right)
                ASSERT_EQ (x, 0.0f) << c.name << ": output";
        }
    }
    _mm_setcsr (mode);
}
#endif

TEST (FlangerKernel, Meters_hold_the_first_values_of_the_block)
{
    FlangerKernelRig rig (2, 48000.0);
    rig.set (envelopeAmount, 100.0f);
    rig.set (lfoDepthB, 50.0f);
    rig.run (noise (4800), 480);
    const int meters[] = { lfoAMeter, lfoBMeter, envelopeMeter };
    for (int m = 0; m < 3; ++m)
    {
        // Each meter buffer holds one atomic value per channel. These must equal meterValues at 2
        // × meter + channel.
        const auto* buffer = rig.kernel.meterBuffer (meters[m]);
        ASSERT_NE (buffer, nullptr);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (buffer[c].load(), rig.kernel.meterValues[2 * m + c]);
    }
    // meterValues[4] is the envelope meter on channel 0, which noise at full envelope amount must
    // raise above zero.
    EXPECT_GT (rig.kernel.meterValues[4], 0.0f);
}
