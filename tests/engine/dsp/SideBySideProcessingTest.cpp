// The blocks' side-by-side entries (two channels, or two filters' two channels, in one pass) must
// give exactly what the per-channel entries give: the same arithmetic per channel, only overlapped.

#include "engine/dsp/BiquadFilter.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/Lfo.h"
#include "engine/dsp/VectorFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
    std::vector<float> noise (size_t length, unsigned seed)
    {
        std::vector<float> x (length);
        for (auto& v : x)
        {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
        }
        return x;
    }

    // LFOs set up alike, as the flanger runs them: smoothed, unsquared, the transport playing.
    void setUpAlike (std::initializer_list<Lfo*> lfos, double sampleRate, int shape, bool synced, float divisionLength)
    {
        for (auto* lfo : lfos)
        {
            lfo->prepare (2, sampleRate);
            lfo->smoothingOn = true;
            lfo->squaringOn = false;
            lfo->shape = shape;
            lfo->synced = synced ? 1 : 0;
            lfo->transportPlaying = true;
            lfo->divisionLength = divisionLength;
        }
    }

    // Bit for bit, so that a NaN or a signed zero would count too.
    void expectSameBits (const std::vector<float>& a, const std::vector<float>& b, const char* what)
    {
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (std::memcmp (&a[i], &b[i], sizeof (float)), 0) << what << " sample " << i << ": " << a[i] << " vs " << b[i];
    }

    struct FilterCase
    {
        const char* name;
        int type;
        bool perSample; // frequency and resonance as buffers (coefficients every 64 samples)
        std::vector<int> callLengths;
    };
}

TEST (BiquadFilter, Stereo_and_paired_passes_equal_the_per_channel_passes)
{
    const FilterCase cases[] = {
        { "low pass, constants, long and short calls", BiquadFilter::lowPass, false, { 512, 1, 2, 3, 64, 700 } },
        { "low shelf, gliding frequency", BiquadFilter::lowShelf, true, { 512, 100, 3, 4096 } },
        { "high pass, feedback chunks", BiquadFilter::highPass, true, { 64, 64, 4, 2, 1, 64 } },
    };

    for (const auto& c : cases)
    {
        // The pair's second filter gets the channels swapped, checked against its own per-channel twin.
        BiquadFilter perChannel (c.type), swapped (c.type), stereo (c.type), pairFirst (c.type), pairSecond (c.type);
        for (auto* f : { &perChannel, &swapped, &stereo, &pairFirst, &pairSecond })
            f->prepare (2, 48000.0);

        std::vector<float> frequency (4096), resonance (4096, 3.0f);
        for (size_t i = 0; i < frequency.size(); ++i)
            frequency[i] = 200.0f + 2.0f * static_cast<float> (i);
        BiquadFilterParameters parameters;
        if (c.perSample)
        {
            parameters.frequency.buffer = frequency.data();
            parameters.resonance.buffer = resonance.data();
        }
        else
        {
            parameters.frequency.value = 1000.0f;
            parameters.resonance.value = -3.0f;
        }

        unsigned seed = 1;
        for (int length : c.callLengths)
        {
            const auto n = static_cast<size_t> (length);
            auto left = noise (n, seed++), right = noise (n, seed++);
            auto l1 = left, r1 = right, l2 = left, r2 = right, l3 = left, r3 = right, l4 = right, r4 = left, l5 = right, r5 = left;

            perChannel.process (l1.data(), n, 0, parameters);
            perChannel.process (r1.data(), n, 1, parameters);
            swapped.process (l5.data(), n, 0, parameters);
            swapped.process (r5.data(), n, 1, parameters);
            stereo.processStereo (l2.data(), r2.data(), n, parameters);
            BiquadFilter::processStereoPair (pairFirst, l3.data(), r3.data(), pairSecond, l4.data(), r4.data(), n, parameters);

            SCOPED_TRACE (c.name);
            expectSameBits (l1, l2, "stereo left");
            expectSameBits (r1, r2, "stereo right");
            expectSameBits (l1, l3, "pair first left");
            expectSameBits (r1, r3, "pair first right");
            expectSameBits (l5, l4, "pair second left");
            expectSameBits (r5, r4, "pair second right");
        }
    }
}

namespace
{
    struct LfoCase
    {
        const char* name;
        int shape;
        bool synced;
        float phaseDifference;
    };
}

TEST (Lfo, Stereo_and_paired_passes_equal_channel_by_channel_processing)
{
    const LfoCase cases[] = {
        { "free sine, second channel lags", Lfo::sine, false, 0.25f },
        { "free random, first channel lags", Lfo::randomSteps, false, -0.125f },
        { "synced triangle", Lfo::triangle, true, 0.5f },
        { "synced random, first channel lags", Lfo::randomSteps, true, -0.25f },
        // Both channels take the same shape: the pair computes the first and copies it.
        { "synced sine, no phase difference", Lfo::sine, true, 0.0f },
        { "synced square, no phase difference", Lfo::square, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Four LFOs set up alike: a per-channel one, a stereo one and a pair (whose second member
        // runs at another rate and should equal a per-channel twin of its own).
        Lfo perChannel, stereo, pairFirst, pairSecond, secondTwin;
        setUpAlike ({ &perChannel, &stereo, &pairFirst, &pairSecond, &secondTwin }, 44100.0, c.shape, c.synced, 0.25f);
        for (auto* lfo : { &perChannel, &stereo, &pairFirst, &pairSecond, &secondTwin })
            lfo->random.seed (7);

        std::vector<float> rate (4096, 9.0f), otherRate (4096, 2.5f), phase (4096, c.phaseDifference);
        LfoParameters parameters, otherParameters;
        parameters.rate = rate.data();
        parameters.phase = phase.data();
        otherParameters.rate = otherRate.data();
        otherParameters.phase = phase.data();

        double position = 0.0;
        for (int n : { 512, 3, 1000, 64 })
        {
            const auto length = static_cast<size_t> (n);
            std::vector<float> l1 (length), r1 (length), l2 (length), r2 (length), l3 (length), r3 (length), l4 (length), r4 (length),
                l5 (length), r5 (length);
            for (auto* lfo : { &perChannel, &stereo, &pairFirst, &pairSecond, &secondTwin })
                lfo->transportPosition = position;

            perChannel.process (l1.data(), n, 0, parameters);
            perChannel.process (r1.data(), n, 1, parameters);
            secondTwin.process (l5.data(), n, 0, otherParameters);
            secondTwin.process (r5.data(), n, 1, otherParameters);
            stereo.processStereo (l2.data(), r2.data(), n, parameters);
            Lfo::processStereoPair (pairFirst, l3.data(), r3.data(), parameters, pairSecond, l4.data(), r4.data(), otherParameters, n);

            SCOPED_TRACE (c.name);
            expectSameBits (l1, l2, "stereo left");
            expectSameBits (r1, r2, "stereo right");
            expectSameBits (l1, l3, "pair first left");
            expectSameBits (r1, r3, "pair first right");
            expectSameBits (l5, l4, "pair second left");
            expectSameBits (r5, r4, "pair second right");
            position += n / 44100.0 * 2.0;
        }
    }
}

TEST (Lfo, Pair_copies_a_channel_only_while_both_channels_hold_the_same_memory)
{
    // A phase difference for a few blocks leaves the channels' smoothing memories apart; the pair
    // must keep computing both channels until (if ever) they meet again.
    // A second pair leaves the mirrored channel to its caller (channel 0's buffer stands for both)
    // and its channel 1 smoothing memory behind: the memory must catch up before channel 1 runs
    // on its own again, in the pair or alone.
    Lfo perChannel, first, second, leavingFirst, leavingSecond;
    setUpAlike ({ &perChannel, &first, &second, &leavingFirst, &leavingSecond }, 48000.0, Lfo::triangle, true, 0.0625f);

    const float phases[] = { 0.0f, 0.0f, 0.3f, 0.3f, 0.0f, 0.0f, -0.1f, 0.0f, 0.0f, 0.0f };
    double position = 0.0;
    int mirroredBlocks = 0;
    for (float phaseDifference : phases)
    {
        const size_t n = 480;
        std::vector<float> phase (n, phaseDifference), l1 (n), r1 (n), l2 (n), r2 (n), l3 (n), r3 (n), l4 (n), r4 (n), l5 (n), r5 (n);
        LfoParameters parameters;
        parameters.phase = phase.data();
        for (auto* lfo : { &perChannel, &first, &second, &leavingFirst, &leavingSecond })
            lfo->transportPosition = position;

        perChannel.process (l1.data(), static_cast<int> (n), 0, parameters);
        perChannel.process (r1.data(), static_cast<int> (n), 1, parameters);
        Lfo::processStereoPair (first, l2.data(), r2.data(), parameters, second, l3.data(), r3.data(), parameters, static_cast<int> (n));
        const auto mirrored = Lfo::processStereoPair (leavingFirst, l4.data(), r4.data(), parameters, leavingSecond, l5.data(), r5.data(),
                                                      parameters, static_cast<int> (n), false);

        SCOPED_TRACE (phaseDifference);
        expectSameBits (l1, l2, "pair first left");
        expectSameBits (r1, r2, "pair first right");
        expectSameBits (l1, l3, "pair second left");
        expectSameBits (r1, r3, "pair second right");
        mirroredBlocks += mirrored ? 1 : 0;
        expectSameBits (l1, l4, "leaving pair first left");
        expectSameBits (r1, mirrored ? l4 : r4, "leaving pair first right");
        expectSameBits (r1, mirrored ? l5 : r5, "leaving pair second right");
        position += n / 48000.0 * 2.0;
    }

    EXPECT_GE (mirroredBlocks, 2);

    // Mirrored blocks and then each channel alone.
    Lfo reference, pairFirst, pairSecond;
    setUpAlike ({ &reference, &pairFirst, &pairSecond }, 48000.0, Lfo::sine, true, 0.0625f);
    const size_t n = 480;
    std::vector<float> l1 (n), r1 (n), l2 (n), r2 (n), l3 (n), r3 (n);
    LfoParameters parameters;
    position = 0.0;
    for (int block = 0; block < 3; ++block)
    {
        for (auto* lfo : { &reference, &pairFirst, &pairSecond })
            lfo->transportPosition = position;
        reference.process (l1.data(), static_cast<int> (n), 0, parameters);
        reference.process (r1.data(), static_cast<int> (n), 1, parameters);
        if (block < 2)
        {
            const auto mirrored = Lfo::processStereoPair (pairFirst, l2.data(), r2.data(), parameters, pairSecond, l3.data(), r3.data(),
                                                          parameters, static_cast<int> (n), false);
            EXPECT_TRUE (mirrored);
            expectSameBits (r1, l2, "mirrored right");
        }
        else
        {
            pairFirst.process (l2.data(), static_cast<int> (n), 0, parameters);
            pairFirst.process (r2.data(), static_cast<int> (n), 1, parameters);
            expectSameBits (l1, l2, "left alone after mirrored blocks");
            expectSameBits (r1, r2, "right alone after mirrored blocks");
        }
        position += n / 48000.0 * 2.0;
    }
}

TEST (Lfo, Synced_random_steps_held_over_a_block_equal_the_steps_found_sample_by_sample)
{
    // With the offset holding still, a block in which a synced random step provably holds is filled
    // without each sample's position. The steps must come out as where every position is looked
    // at: with and without a phase difference, in blocks of one sample to several steps, at a step
    // that begins on a block's first sample, before the song start, after a loop back and at
    // another tempo.
    constexpr double sampleRate = 48000.0;
    constexpr double period = 0.0625 * 4.0 * 0.5; // beats: a sixteenth note, halved for random steps
    const int lengths[] = { 64, 480, 1, 37, 1000, 3000, 256, 2 };
    const float offsets[] = { 0.0f, 12.5f, -30.0f };

    for (const float phaseDifference : { 0.0f, 0.25f, -0.375f })
    {
        Lfo perSample, held;
        setUpAlike ({ &perSample, &held }, sampleRate, Lfo::randomSteps, true, 0.0625f);
        perSample.random.seed (3);
        held.random.seed (3);

        double position = 0.0;
        float tempo = 120.0f;
        for (int block = 0; block < 400; ++block)
        {
            if (block % 10 == 9)
                position = std::ceil (position / period) * period; // a step begins on the first sample
            if (block == 150)
                position -= 3.0; // a loop back
            if (block == 250)
                position = -1.3; // a pre-roll
            if (block == 300)
                tempo = 97.0f;

            const int n = lengths[block % std::size (lengths)];
            const auto length = static_cast<size_t> (n);
            std::vector<float> phase (length, phaseDifference), offset (length, offsets[(block / 7) % std::size (offsets)]);
            LfoParameters parameters;
            parameters.phase = phase.data();
            parameters.offset = offset.data();
            LfoParameters holding = parameters;
            holding.offsetHoldsStill = true;

            std::vector<float> l1 (length), r1 (length), l2 (length), r2 (length);
            for (auto* lfo : { &perSample, &held })
            {
                lfo->tempo = tempo;
                lfo->transportPosition = position;
            }
            perSample.processStereo (l1.data(), r1.data(), n, parameters);
            held.processStereo (l2.data(), r2.data(), n, holding);

            SCOPED_TRACE (testing::Message() << "phase difference " << phaseDifference << " block " << block);
            expectSameBits (l1, l2, "left");
            expectSameBits (r1, r2, "right");
            position += n * (tempo / 60.0) / sampleRate;
        }
    }
}

TEST (DelayLine, Short_and_whole_block_reads_give_the_same_samples)
{
    // Reads of up to 64 samples take a four-wide path, longer ones the plain one; over the same
    // ring content both read the same positions with the same interpolation.
    DelayLine line;
    line.prepare (2, 48000.0);
    const auto content = noise (static_cast<size_t> (line.rings[0].allocatedLength), 9);
    for (auto& ring : line.rings)
        std::copy (content.begin(), content.end(), ring.storage.get());
    for (auto& reader : line.readers)
    {
        reader.minimumDelay = 4.0f;
        reader.readCounter = 1234;
    }

    // Jumping delays (each sample's taps gathered on their own), a steady delay and a slow glide
    // (runs of consecutive read positions, whose taps are loaded side by side).
    std::vector<float> jumping (200), steady (200, 0.0025f), gliding (200);
    for (size_t i = 0; i < jumping.size(); ++i)
    {
        jumping[i] = 0.0001f + 0.00003f * static_cast<float> (i) + (i % 7 == 0 ? 0.02f : 0.0f);
        gliding[i] = 0.002f + 0.0000002f * static_cast<float> (i);
    }
    jumping[50] = std::numeric_limits<float>::quiet_NaN(); // read at the minimum on both paths

    for (const auto* seconds : { &jumping, &steady, &gliding })
    {
        std::vector<float> whole (200), pieces (200);
        line.read (line.readers[0], seconds->data(), whole.data(), line.rings[0], 200);
        int offset = 0;
        for (int length : { 64, 1, 3, 64, 4, 64 })
        {
            line.read (line.readers[1], seconds->data() + offset, pieces.data() + offset, line.rings[1], length);
            offset += length;
        }
        ASSERT_EQ (offset, 200);
        expectSameBits (whole, pieces, "delay read");
    }
}

TEST (VectorFunctions, Peak_absolute_passes_over_NaN_and_finds_infinity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        std::vector<float> values;
        float peak;
    };
    const Case cases[] = {
        { { nan, -0.25f, nan, 0.125f }, 0.25f },
        { { nan, nan }, -inf },
        { { 1.0f, -inf, nan }, inf },
        { { -0.0f, 0.0f }, 0.0f },
        { { 3.0e-39f, -1.0e-38f }, 1.0e-38f }, // subnormals compare too
    };
    for (const auto& c : cases)
    {
        float peak = 0.0f;
        peakAbsolute (c.values.data(), &peak, c.values.size());
        EXPECT_EQ (peak, c.peak);
    }
}
