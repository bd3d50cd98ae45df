// The kernel runs both channels side by side, fuses its element-wise steps and closes the delay
// loop every 64 samples. This test keeps the plain form beside it: every step once per channel,
// through the blocks' per-channel entries, with the delay loop closed every 4 samples. Both must
// agree within rounding on noise, for every LFO B destination and on random steps. Where the
// processor runs eight-wide loops, they must also give the four-wide loops' output exactly.

#include "FlangerKernelRig.h"
#include "engine/dsp/Float8.h"
#include "engine/dsp/VectorFunctions.h"
#include "engine/dsp/VectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace FlangerParameter;

namespace
{
    // A parameter index and value applied through rig.set before the first block.
    struct Setting
    {
        int index;
        float value;
    };

    // A setting changed while the kernel runs, gliding over the given samples.
    struct Change
    {
        // Index of the block before which the change is applied.
        int block;
        int index;
        float value;
        // Number of samples the glide takes; 0 makes the change a step.
        uint64_t ramp;
    };

    struct ReferenceCase
    {
        // Used as the suffix of the instantiated test's name.
        const char* name;
        std::vector<Setting> settings;
        std::vector<Change> changes;
    };

    // The plain per-channel signal path, driven on the blocks of a second kernel.
    class ReferencePath
    {
    public:
        // Drives the processing blocks of the given kernel directly and never calls that kernel's
        // own process, so the blocks' state advances only through this path.
        explicit ReferencePath (FlangerDSPKernel& blocksOwner) : k (blocksOwner)
        {
            // Every work buffer holds 4096 samples, which bounds n; the test's blocks are at most
            // 512 samples long.
            for (auto* buffers : { &wet, &lfoA, &lfoB, &envelope, &delayMs })
                for (auto& b : *buffers)
                    b.assign (4096, 0.0f);
            frequency.assign (4096, 0.0f);
            zero.assign (4096, 0.0f);
            phaseA.assign (4096, 0.0f);
            phaseB.assign (4096, 0.0f);
        }

        // values: this block's per-sample parameter values, as the kernel under test saw them.
        void process (const ParameterBufferList& values, float* const* io, int n, const HostTransport& transport)
        {
            // B (index) returns that parameter's per-sample values for this block.
            auto B = [&values] (int index) { return values[static_cast<size_t> (index)].values; };
            const auto count = static_cast<uint64_t> (n);

            vectorMultiplyConstantAdd (B (inputFilterFrequency), 0.0577622652f, 0.0f, frequency.data(), n);
            vectorExp (frequency.data(), frequency.data(), n);
            vectorMultiplyConstantAddInPlace (8.175799369812012f, 0.0f, frequency.data(), n);
            // The filter frequency is computed with a scale, an exp and a second scale, then
            // clamped between 20 and the sample rate divided by 2.1 (about 22857 at 48000).
            vectorClamp (frequency.data(), 20.0f, static_cast<float> (k.sampleRate / 2.1), frequency.data(), count);

            EnvelopeParameters envelopeParameters;
            envelopeParameters.attack = B (envelopeAttack);
            envelopeParameters.release = B (envelopeRelease);
            envelopeParameters.amount = B (envelopeAmount);
            // The envelope follower gets a buffer of zeros as its gain.
            envelopeParameters.gain = zero.data();
            GainParameters gainParameters;
            gainParameters.gain.buffer = B (inputGain);
            BiquadFilterParameters filterParameters;
            filterParameters.frequency.buffer = frequency.data();
            filterParameters.resonance.buffer = B (inputFilterResonance);

            for (int c = 0; c < 2; ++c)
            {
                // The envelope follower below reads io, not wet, so it follows the dry input
                // before gain and filtering.
                std::copy (io[c], io[c] + n, wet[c].begin());
                k.envelopeFollower.process (io[c], envelope[c].data(), n, c, envelopeParameters);
                k.inputGain.process (wet[c].data(), static_cast<uint32_t> (n), gainParameters);
                k.inputFilter.process (wet[c].data(), count, static_cast<uint64_t> (c), filterParameters);
            }

            vectorMultiplyConstantAdd (B (lfoPhaseA), 0.0027777778f, 0.0f, phaseA.data(), n);
            vectorMultiplyConstantAdd (B (lfoPhaseB), 0.0027777778f, 0.0f, phaseB.data(), n);
            LfoParameters parametersA;
            parametersA.rate = B (lfoFreeRateA);
            parametersA.offset = B (lfoOffsetA);
            parametersA.phase = phaseA.data();
            LfoParameters parametersB;
            parametersB.rate = B (lfoFreeRateB);
            parametersB.offset = B (lfoOffsetB);
            // With LFO B on the width, its phase parameter is replaced by zeros.
            parametersB.phase = k.lfoBDestination == 2 ? zero.data() : phaseB.data();

            const auto tempo = static_cast<float> (transport.tempo);
            // The LFOs are given the position at the end of the block: beats per second times
            // block seconds, e.g. at 120 BPM a 480-sample block at 48000 adds 2 * 0.01 = 0.02
            // quarter notes.
            const double position = transport.positionInQuarterNotes
                                  + (1.0 / static_cast<double> (60.0f / tempo)) * (static_cast<double> (n) / k.sampleRate);
            for (auto* lfo : { &k.lfoA, &k.lfoB })
            {
                lfo->tempo = tempo;
                lfo->transportPosition = position;
                lfo->transportPlaying = transport.playing;
            }

            for (int c = 0; c < 2; ++c)
            {
                float* a = lfoA[c].data();
                float* b = lfoB[c].data();
                // Each LFO output is scaled by its depth parameter and 0.01.
                k.lfoA.process (a, n, c, parametersA);
                vectorMultiply (a, B (lfoDepthA), a, n);
                vectorMultiplyConstantAddInPlace (0.01f, 0.0f, a, n);
                k.lfoB.process (b, n, c, parametersB);
                vectorMultiply (b, B (lfoDepthB), b, n);
                vectorMultiplyConstantAddInPlace (0.01f, 0.0f, b, n);

                // Destination 0 adds LFO B to LFO A's delay modulation; 1 adds it to the feedback
                // amount, clamped to ±0.99, so lfoB then holds the per-sample feedback; 2 leaves
                // it for the width below.
                if (k.lfoBDestination == 0)
                    vectorAdd (a, b, a, n);
                else if (k.lfoBDestination == 1)
                {
                    vectorAdd (b, B (delayFeedback), b, n);
                    vectorClamp (b, -0.99f, 0.99f, b, count);
                }

                // The envelope, scaled by 0.025, always adds to LFO A's modulation.
                vectorMultiplyConstantAddInPlace (0.025f, 0.0f, envelope[c].data(), n);
                vectorAdd (a, envelope[c].data(), a, n);
            }

            const float* width = B (FlangerParameter::width);
            // On the width destination only channel 0's LFO B is used, and it sets the width for
            // both channels, clamped to ±1.
            if (k.lfoBDestination == 2)
            {
                vectorAdd (lfoB[0].data(), width, lfoB[0].data(), n);
                vectorClamp (lfoB[0].data(), -1.0f, 1.0f, lfoB[0].data(), count);
                width = lfoB[0].data();
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // Channel 0 is shortened and channel 1 lengthened by the width: delayTime 3
                    // and width 0.3 give bases 2.1 and 3.9, which LFO A then scales by (1 + lfoA)
                    // before the clamp to 0..30.
                    const float base = B (delayTime)[i] * (width[i] * static_cast<float> (2 * c - 1)) + B (delayTime)[i];
                    delayMs[c][static_cast<size_t> (i)] = std::clamp (base * lfoA[c][static_cast<size_t> (i)] + base, 0.0f, 30.0f);
                }

            float* scratch = k.delayLine.scratchBuffer.get();
            float* output = k.delayLine.outputBuffer.get();
            // The delay loop is closed in stretches of four samples, the last stretch taking what
            // is left (37 samples give nine of four and one of one), so each stretch's writes are
            // in the ring before the next stretch reads.
            for (int offset = 0; offset < n; offset += 4)
            {
                const int length = std::min (4, n - offset);
                for (int c = 0; c < 2; ++c)
                {
                    // The feedback amount is LFO B's sum from destination 1, or the plain
                    // delayFeedback parameter otherwise.
                    const float* feedback = (k.lfoBDestination == 1 ? lfoB[c].data() : B (delayFeedback)) + offset;
                    float* w = wet[c].data() + offset;
                    // The millisecond delay times are scaled by 0.001 into scratch for the delay
                    // line's read.
                    vectorMultiplyConstantAdd (delayMs[c].data() + offset, 0.001f, 0.0f, scratch, length);
                    k.delayLine.read (k.delayLine.readers[static_cast<size_t> (c)], scratch, output, k.delayLine.rings[static_cast<size_t> (c)], length);
                    // Read output is copied into scratch so feedback processing can change it
                    // while output keeps the plain delayed signal.
                    std::memcpy (scratch, output, sizeof (float) * static_cast<size_t> (length));
                    k.delayLine.processFeedback (scratch, length, c);
                    // The value written back is processed delay times feedback plus the wet input
                    // of the same samples.
                    vectorMultiplyAdd (scratch, feedback, w, scratch, static_cast<uint64_t> (length));
                    k.delayLine.write (scratch, length, c);
                    // The wet signal becomes the plain delayed output, overwriting the wet input
                    // after it has been written into the ring.
                    std::memcpy (w, output, sizeof (float) * static_cast<size_t> (length));
                }
            }

            const float polarityFactor = static_cast<float> (k.polarity) * 0.01f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    io[c][i] = (wet[c][static_cast<size_t> (i)] * polarityFactor) * B (dryWet)[i] + io[c][i];
        }

    private:
        FlangerDSPKernel& k;
        std::vector<float> wet[2], lfoA[2], lfoB[2], envelope[2], delayMs[2];
        std::vector<float> frequency, zero, phaseA, phaseB;
    };

    // Shared base settings; the other cases append to them.
    const std::vector<Setting> fourBars {
        { delayFeedback, 0.85f }, { delayTime, 2.971107f }, { dryWet, 81.27692f }, { envelopeAmount, 0.0f },
        { envelopeAttack, 20.0f }, { envelopeRelease, 200.0f }, { inputFilterFrequency, 400.0f }, { inputFilterResonance, 0.0f },
        { inputFilterType, 0.0f }, { inputGain, 0.0f }, { lfoBDestination, 0.0f }, { lfoDepthA, 53.28193f }, { lfoDepthB, 0.0f },
        { lfoFreeRateA, 0.06141407f }, { lfoFreeRateB, 1.0f }, { lfoOffsetA, 0.0f }, { lfoOffsetB, 0.0f }, { lfoPhaseA, 0.0f },
        { lfoPhaseB, 0.0f }, { lfoSyncModeA, 0.0f }, { lfoSyncModeB, 0.0f }, { lfoSyncRateA, 3.0f }, { lfoSyncRateB, 9.0f },
        { lfoTypeA, 0.0f }, { lfoTypeB, 0.0f }, { polarity, 0.0f }, { width, 0.3166667f }
    };

    // Appends more after settings; setUp applies them in order, so a later entry for the same
    // index wins.
    std::vector<Setting> with (std::vector<Setting> settings, const std::vector<Setting>& more)
    {
        settings.insert (settings.end(), more.begin(), more.end());
        return settings;
    }

    const std::vector<Setting> randomSteps { { lfoTypeA, 5.0f }, { lfoTypeB, 5.0f }, { lfoDepthB, 80.0f }, { lfoPhaseA, 90.0f },
                                             { lfoPhaseB, -45.0f }, { lfoSyncModeB, 1.0f }, { lfoFreeRateB, 7.0f },
                                             { envelopeAmount, 80.0f }, { delayFeedback, 0.97f } };

    // The settings, fixed random seeds and a playing transport at 120 BPM.
    void setUp (FlangerKernelRig& rig, const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            rig.set (s.index, s.value);
        // Fixed seeds, so both rigs' random LFO shapes produce the same sequence.
        rig.kernel.lfoA.random.seed (11);
        rig.kernel.lfoB.random.seed (23);
        rig.kernel.transport.tempo = 120.0;
        rig.kernel.transport.playing = true;
    }

    class FlangerKernelReference : public ::testing::TestWithParam<ReferenceCase> {};
}

TEST_P (FlangerKernelReference, Stereo_kernel_matches_the_per_channel_path_within_rounding)
{
    const auto& settings = GetParam().settings;
    // Two identical rigs: tested runs its own stereo process, while reference only lends its
    // blocks to ReferencePath.
    FlangerKernelRig tested (2, 48000.0);
    FlangerKernelRig reference (2, 48000.0);
    for (auto* rig : { &tested, &reference })
        setUp (*rig, settings);
    ReferencePath path (reference.kernel);

    // Block lengths whose delay loops end on a stretch as long as the next block's first (448 then
    // 448 or 100) or not (480 then 448, 100 then 37), and a block of one stretch.
    constexpr int blockLengths[] = { 480, 448, 448, 100, 37, 512 };
    std::vector<float> input[2], expected[2], actual[2];
    // Samples processed so far; it drives the transport position of both kernels.
    int64_t samplesBefore = 0;

    // The same linear congruential generator as the wide-vector test below, seeded differently.
    unsigned seed = 5;
    float largest = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        const int blockLength = blockLengths[block % std::size (blockLengths)];
        for (auto* v : { input, expected, actual })
            for (int c = 0; c < 2; ++c)
                v[c].resize (static_cast<size_t> (blockLength));
        for (int c = 0; c < 2; ++c)
            for (auto& x : input[c])
            {
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits of the seed give a value in [0, 1), mapped to [-0.5, 0.5).
                x = 0.5f * (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
            }

        // The filter frequency glides in half the blocks, so the per-sample path is covered too.
        if (block % 8 == 4)
            tested.kernel.setParameter (inputFilterFrequency, block % 16 == 4 ? 3000.0f : 300.0f, 2000);
        for (const auto& change : GetParam().changes)
            if (change.block == block)
                tested.kernel.setParameter (static_cast<uint64_t> (change.index), change.value, change.ramp);
        // Two quarter notes per second at the 120 BPM setUp uses: after 48000 samples the position
        // is 2.0.
        const double position = static_cast<double> (samplesBefore) / 48000.0 * 2.0;
        samplesBefore += blockLength;
        tested.kernel.transport.positionInQuarterNotes = position;
        reference.kernel.transport.positionInQuarterNotes = position;

        float* io[2] = { actual[0].data(), actual[1].data() };
        for (int c = 0; c < 2; ++c)
        {
            // Both sides start each block from the same input; the pointers in io stay valid since
            // the sizes match.
            actual[c] = input[c];
            expected[c] = input[c];
        }
        tested.kernel.inputChannels[0] = io;
        tested.kernel.outputChannels[0] = io;
        {
            juce::ScopedNoDenormals noDenormals;
            tested.kernel.process (blockLength);
            float* referenceIo[2] = { expected[0].data(), expected[1].data() };
            // Passed the tested kernel's per-sample parameter values for this block and the
            // reference kernel's transport.
            path.process (tested.kernel.parameterBuffers, referenceIo, blockLength, reference.kernel.transport);
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockLength; ++i)
            {
                ASSERT_NEAR (actual[c][static_cast<size_t> (i)], expected[c][static_cast<size_t> (i)], 1.0e-4f)
                    << "block " << block << " channel " << c << " sample " << i;
                largest = std::max (largest, std::fabs (actual[c][static_cast<size_t> (i)]));
            }
    }

    EXPECT_GT (largest, 0.3f); // the comparison saw real signal
}

// The case name becomes the test name through the lambda at the end.
INSTANTIATE_TEST_SUITE_P (Settings, FlangerKernelReference, ::testing::Values (
    ReferenceCase { "FourBars", fourBars, {} },
    ReferenceCase { "RandomSteps", with (fourBars, randomSteps), {} },
    ReferenceCase { "FeedbackDestination", with (fourBars, with (randomSteps, { { lfoBDestination, 1.0f }, { lfoTypeB, 0.0f },
                                                                                { inputFilterType, 1.0f }, { inputGain, -3.0f },
                                                                                { polarity, 1.0f } })), {} },
    ReferenceCase { "WidthDestination", with (fourBars, with (randomSteps, { { lfoBDestination, 2.0f }, { lfoTypeB, 1.0f },
                                                                             { lfoTypeA, 2.0f }, { lfoSyncModeA, 1.0f },
                                                                             { lfoFreeRateA, 3.0f } })), {} },
    // Sources the kernel leaves out while they cannot change the output, coming back: the path
    // that kept everything running must be matched from the first sample on.
    ReferenceCase { "SourcesComeBackFromZero", with (fourBars, { { lfoDepthA, 0.0f }, { lfoPhaseB, 30.0f } }),
                    { { 40, lfoDepthA, 53.0f, 960 }, { 70, lfoDepthB, 80.0f, 960 }, { 100, envelopeAmount, 60.0f, 2000 },
                      { 150, lfoDepthB, 0.0f, 960 }, { 170, lfoDepthB, 40.0f, 0 } } },
    ReferenceCase { "ShelfLeavesAndReturnsToZeroDecibels", fourBars,
                    { { 30, inputFilterResonance, 6.0f, 960 }, { 80, inputFilterResonance, 0.0f, 960 }, { 130, inputFilterResonance, -3.0f, 0 } } }),
    [] (const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string (info.param.name); });

// Where the processor has AVX2 the hottest loops run eight samples at a time. They must give the
// four-wide loops' output bit for bit, so the effect sounds the same on every processor: every
// shape, synced (mirrored and with a phase difference) and free-running, the other LFO B
// destinations, random steps, the envelope, a gliding setting, and block lengths that leave groups
// of four and single samples over.
TEST (FlangerKernelWideVectors, Give_the_four_wide_output_bit_for_bit)
{
    // Skipped where the processor has no eight-wide loops, since there is nothing to compare
    // against.
    if (! wideVectorsAvailable())
        GTEST_SKIP() << "this processor runs the four-wide loops only";
    // Turns the eight-wide loops back on when the test leaves, including through a failed ASSERT.
    struct WideAllowedAgain
    {
        ~WideAllowedAgain() { allowWideVectors (true); }
    } restore;

    std::vector<std::vector<Setting>> variants { fourBars, with (fourBars, randomSteps) };
    // Five shapes, each in three variants, give 15 variants besides the two plain ones.
    for (float shape = 0.0f; shape <= 4.0f; shape += 1.0f)
    {
        variants.push_back (with (fourBars, { { lfoTypeA, shape }, { lfoTypeB, shape }, { lfoDepthB, 40.0f } }));
        variants.push_back (with (fourBars, { { lfoTypeA, shape }, { lfoPhaseA, 30.0f }, { lfoOffsetA, 25.0f }, { lfoTypeB, shape },
                                              { lfoDepthB, 40.0f }, { lfoBDestination, shape < 2.0f ? 1.0f : 2.0f } }));
        variants.push_back (with (fourBars, { { lfoSyncModeA, 1.0f }, { lfoTypeA, shape }, { lfoFreeRateA, 3.0f }, { lfoPhaseA, 45.0f },
                                              { lfoSyncModeB, 1.0f }, { lfoTypeB, shape }, { lfoPhaseB, -60.0f }, { lfoDepthB, 40.0f },
                                              { envelopeAmount, 50.0f } }));
    }

    for (const auto& settings : variants)
    {
        for (const int blockLength : { 37, 480, 512 })
        {
            // Fresh rigs for every variant and block length, so no state carries over between
            // runs.
            FlangerKernelRig wide (2, 48000.0), fourWide (2, 48000.0);
            for (auto* rig : { &wide, &fourWide })
                setUp (*rig, settings);

            // signal[0] is the wide rig's block and signal[1] the four-wide rig's, filled with the
            // same noise.
            std::vector<float> signal[2][2];
            unsigned seed = 9;
            for (int block = 0; block < 40; ++block)
            {
                for (int c = 0; c < 2; ++c)
                {
                    signal[0][c].resize (static_cast<size_t> (blockLength));
                    for (auto& x : signal[0][c])
                    {
                        seed = seed * 1664525u + 1013904223u;
                        x = 0.5f * (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
                    }
                    signal[1][c] = signal[0][c];
                }

                // r picks the rig's signal: 0 for wide, 1 for fourWide.
                int r = 0;
                for (auto* rig : { &wide, &fourWide })
                {
                    if (block % 8 == 4)
                        rig->kernel.setParameter (inputFilterFrequency, block % 16 == 4 ? 3000.0f : 300.0f, 2000);
                    // The integer product comes first: block 10 at 480 samples gives 4800 / 48000
                    // * 2 = 0.2 quarter notes.
                    rig->kernel.transport.positionInQuarterNotes = block * blockLength / 48000.0 * 2.0;
                    float* io[2] = { signal[r][0].data(), signal[r][1].data() };
                    rig->kernel.inputChannels[0] = io;
                    rig->kernel.outputChannels[0] = io;
                    // Eight-wide loops are allowed only while the wide rig processes.
                    allowWideVectors (rig == &wide);
                    juce::ScopedNoDenormals noDenormals;
                    rig->kernel.process (blockLength);
                    ++r;
                }
                // Switched back on after both rigs have processed, before the comparison.
                allowWideVectors (true);

                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ (std::memcmp (signal[0][c].data(), signal[1][c].data(), sizeof (float) * static_cast<size_t> (blockLength)), 0)
                        << "variant " << (&settings - variants.data()) << " block length " << blockLength << " block " << block << " channel " << c;
            }
        }
    }
}
