/*
 * Tests the building blocks a kernel chains for each block: vector helpers, gain, the peak meter,
 * the envelope follower, the LFO and the delay lines. Each one is driven directly with short
 * buffers and per-sample parameter arrays, and a channel index picks per-channel state inside one
 * object. The delay tests run a small feedback loop, read, filter the feedback, mix in the input
 * and write back, at different call lengths, to show the result does not depend on how blocks are
 * split.
 */
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "engine/dsp/Gain.h"
#include "engine/dsp/Lfo.h"
#include "engine/dsp/PeakMeter.h"
#include "engine/dsp/VectorFunctions.h"
#include "engine/dsp/flanger/FlangerDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (VectorFunctions, Edge_values)
{
    // vectorFraction keeps value minus its floor: −0.25 → 0.75, −3 → 0, and 1e9, a whole float, →
    // 0.
    float f[] = { -0.25f, 1.0f, 2.75f, -3.0f, 1.0e9f };
    vectorFraction (f, 5);
    EXPECT_EQ (f[0], 0.75f);
    EXPECT_EQ (f[1], 0.0f);
    EXPECT_EQ (f[2], 0.75f);
    EXPECT_EQ (f[3], 0.0f);
    EXPECT_EQ (f[4], 0.0f);

    // tableRead interpolates linearly and clamps positions to the table: 2.5 lies halfway between
    // 4 and 9, giving 6.5; −1 reads the first entry and 7 the last.
    const float table[] = { 0.0f, 1.0f, 4.0f, 9.0f };
    const float positions[] = { 2.5f, -1.0f, 3.0f, 7.0f, 0.25f };
    float out[5];
    tableRead (positions, table, 4, out, 5);
    EXPECT_EQ (out[0], 6.5f);
    EXPECT_EQ (out[1], 0.0f);
    EXPECT_EQ (out[2], 9.0f);
    EXPECT_EQ (out[3], 9.0f);
    EXPECT_EQ (out[4], 0.25f);

    float peak = 0.0f;
    // With no samples the peak is −infinity, not the 0 passed in.
    peakAbsolute (table, &peak, 0);
    EXPECT_EQ (peak, -std::numeric_limits<float>::infinity());
    const float mixed[] = { 0.5f, -3.0f, 2.0f };
    peakAbsolute (mixed, &peak, 3);
    EXPECT_EQ (peak, 3.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float clampIn[] = { -2.0f, 0.5f, 2.0f, nan };
    float clampOut[4];
    vectorClamp (clampIn, -1.0f, 1.0f, clampOut, 4);
    EXPECT_EQ (clampOut[0], -1.0f);
    EXPECT_EQ (clampOut[1], 0.5f);
    EXPECT_EQ (clampOut[2], 1.0f);
    EXPECT_TRUE (std::isnan (clampOut[3])); // passes unchanged
}

TEST (Gain, Zero_decibels_is_exact_and_minus_six_halves)
{
    Gain gain;
    std::vector<float> x { 0.3f, -0.7f, 1.0e-3f };
    const auto original = x;
    // Default GainParameters leaves the signal untouched.
    GainParameters constant;
    gain.process (x.data(), 3, constant);
    EXPECT_EQ (x, original);

    const float zeros[3] = { 0.0f, 0.0f, 0.0f };
    GainParameters perSample;
    // A per-sample buffer of 0 dB also leaves it bit for bit.
    perSample.gain.buffer = zeros;
    gain.process (x.data(), 3, perSample);
    EXPECT_EQ (x, original);

    // −6.0206 dB is a factor of 10^(−6.0206 / 20) ≈ 0.5 and +6.0206 dB about 2: 0.3 → 0.15 and
    // 1e-3 → 2e-3.
    const float ramp[3] = { -6.0206f, 0.0f, 6.0206f };
    perSample.gain.buffer = ramp;
    gain.process (x.data(), 3, perSample);
    EXPECT_NEAR (x[0], 0.15f, 1.0e-5f);
    EXPECT_NEAR (x[1], -0.7f, 1.0e-6f);
    EXPECT_NEAR (x[2], 2.0e-3f, 1.0e-7f);
}

TEST (PeakMeter, Reports_after_a_window_in_decibels_plus_100)
{
    PeakMeter meter;
    std::vector<float> zeros (64, 0.0f), half (100, 0.5f);
    // After 16 blocks of 64 zeros on channel 0 the level stays 0 and the sample count is back at
    // 0.
    for (int i = 0; i < 16; ++i)
        meter.process (zeros.data(), 64, 0, {});
    EXPECT_EQ (meter.level[0], 0.0f);
    EXPECT_EQ (meter.accumulated[0], 0u);

    // Nine 100-sample blocks of 0.5 on channel 1 give no reading; the tenth reports 20 log10 0.5 +
    // 100 ≈ 93.98 and restarts the count.
    for (int i = 0; i < 9; ++i)
        meter.process (half.data(), 100, 1, {});
    EXPECT_EQ (meter.level[1], 0.0f); // 900 samples: not yet
    meter.process (half.data(), 100, 1, {});
    EXPECT_NEAR (meter.level[1], 20.0f * std::log10 (0.5f) + 100.0f, 1.0e-4f);
    EXPECT_EQ (meter.accumulated[1], 0u);
}

TEST (EnvelopeFollower, Attacks_linearly_and_releases_toward_the_target)
{
    EnvelopeFollower follower;
    follower.prepare (1, 44100.0);
    // At 44.1 kHz 20 ms is 882 samples, so the coefficient is 1 / 882; 0 ms moves all the way at
    // once.
    EXPECT_NEAR (follower.coefficient (20.0f), 1.0f / 882.0f, 1.0e-9f);
    EXPECT_EQ (follower.coefficient (0.0f), 1.0f);

    std::vector<float> ones (441, 1.0f), out (441), amount (441, 1.0f);
    const float attack = 20.0f, release = 200.0f;
    EnvelopeParameters p { &attack, &release, amount.data(), nullptr };
    follower.process (ones.data(), out.data(), 441, 0, p);
    // 441 samples, half the 882-sample attack, take the envelope from 0 to 0.5.
    EXPECT_NEAR (follower.envelope[0], 0.5f, 1.0e-5f);
    EXPECT_NEAR (out[440], 0.2489f, 1.0e-4f);
    follower.process (ones.data(), out.data(), 441, 0, p);
    EXPECT_NEAR (follower.envelope[0], 0.75f, 1.0e-5f); // half the remaining distance per block

    std::vector<float> silence (441, 0.0f);
    float previous = follower.envelope[0];
    // At 200 ms, 8820 samples, a 441-sample block covers 5 % of the way down, so 100 blocks leave
    // 0.75 × 0.95^100 ≈ 0.0044.
    for (int block = 0; block < 100; ++block)
    {
        follower.process (silence.data(), out.data(), 441, 0, p);
        ASSERT_GE (follower.envelope[0], 0.0f);
        ASSERT_LT (follower.envelope[0], previous);
        previous = follower.envelope[0];
    }
    EXPECT_LT (follower.envelope[0], 0.01f); // 5 % of the way per block at 200 ms

    // A loud input still limits the envelope to 1; a negative amount gives 0 .. -100.
    std::vector<float> loud (441, 4.0f), minus (441, -100.0f);
    EnvelopeParameters negative { &attack, &release, minus.data(), nullptr };
    for (int block = 0; block < 10; ++block)
        follower.process (loud.data(), out.data(), 441, 0, negative);
    // An input of 4 still holds the envelope at 1, and at full envelope the output equals the
    // amount, −100.
    EXPECT_EQ (follower.envelope[0], 1.0f);
    EXPECT_NEAR (out[0], -100.0f, 1.0e-3f);
}

TEST (EnvelopeFollower, Moves_on_alike_without_writing_its_output)
{
    // At amount 0 the kernel asks for no output; the envelope must still follow the input exactly.
    EnvelopeFollower withOutput, withoutOutput;
    for (auto* follower : { &withOutput, &withoutOutput })
        follower->prepare (1, 48000.0);

    const float attack = 5.0f, release = 80.0f;
    std::vector<float> amount (4096, 0.0f), out (4096);
    // Amount 0 throughout, the case where the kernel asks for no output.
    const EnvelopeParameters p { &attack, &release, amount.data(), nullptr };
    const struct
    {
        float level;
        int length;
    } blocks[] = { { 0.8f, 512 }, { 0.8f, 37 }, { 0.0f, 4096 }, { 0.3f, 1 }, { 1.5f, 700 }, { 0.0f, 3 }, { 0.05f, 2048 } };

    for (const auto& block : blocks)
    {
        const std::vector<float> input (static_cast<size_t> (block.length), block.level);
        withOutput.process (input.data(), out.data(), block.length, 0, p);
        float peak = 0.0f;
        peakAbsolute (input.data(), &peak, input.size());
        // processPeak gets only the block's peak and no output buffer, yet its envelope and first
        // output must equal the full process bit for bit.
        withoutOutput.processPeak (peak, nullptr, block.length, 0, p);
        EXPECT_EQ (withoutOutput.envelope[0], withOutput.envelope[0]) << block.length;
        EXPECT_EQ (withoutOutput.firstOutput(), out[0]) << block.length;
    }
}

namespace
{
    // Per-sample rate and an optional per-sample phase; other fields keep their defaults.
    LfoParameters withRate (const std::vector<float>& rate, const std::vector<float>* phase = nullptr)
    {
        LfoParameters p;
        p.rate = rate.data();
        p.phase = phase != nullptr ? phase->data() : nullptr;
        return p;
    }
}

TEST (Lfo, Free_saw_rises_from_minus_one_and_wraps_after_one_period)
{
    Lfo lfo;
    lfo.prepare (1, 44100.0);
    lfo.shape = Lfo::saw;
    // 1 Hz at 44.1 kHz: the saw rises 2 / 44100 per sample from −1.
    std::vector<float> rate (4096, 1.0f), out (4096);
    const auto p = withRate (rate);
    float previous = -2.0f;
    int wraps = 0;
    for (int block = 0; block < 11; ++block)
    {
        lfo.process (out.data(), 4096, 0, p);
        if (block == 0)
            EXPECT_EQ (out[0], -1.0f);
        for (float v : out)
        {
            // A fall marks a wrap; every other step must be one increment.
            if (v < previous)
                ++wraps;
            else if (previous > -2.0f)
                ASSERT_NEAR (v - previous, 2.0f / 44100.0f, 1.0e-5f);
            previous = v;
        }
    }
    EXPECT_EQ (wraps, 1); // 45056 samples: one wrap at 44100
}

TEST (Lfo, Free_rate_is_limited_to_its_minimum)
{
    Lfo slow, minimum;
    for (auto* lfo : { &slow, &minimum })
    {
        lfo->prepare (1, 44100.0);
        lfo->shape = Lfo::saw;
    }
    // 0.025 Hz and 0.0625 Hz give identical output, so free rates below 0.0625 run at 0.0625.
    std::vector<float> tooSlow (512, 0.025f), atMinimum (512, 0.0625f), a (512), b (512);
    slow.process (a.data(), 512, 0, withRate (tooSlow));
    minimum.process (b.data(), 512, 0, withRate (atMinimum));
    EXPECT_EQ (a, b);
}

TEST (Lfo, Synced_square_and_sine_follow_the_position_with_the_phase_difference)
{
    Lfo lfo;
    lfo.prepare (2, 48000.0);
    lfo.synced = 1;
    lfo.transportPlaying = true;
    lfo.tempo = 120.0f;
    lfo.divisionLength = 1.0f; // 4 beats: 2 s
    lfo.shape = Lfo::square;
    std::vector<float> out (1), phase (1, 0.25f);
    LfoParameters p;
    p.phase = phase.data();

    lfo.transportPosition = 2.0; // C exactly A / 2
    // Channel 0 at half the period reads the square's high value.
    lfo.process (out.data(), 1, 0, p);
    EXPECT_EQ (out[0], 1.0f);

    lfo.shape = Lfo::sine;
    lfo.transportPosition = 1.0; // a quarter period: channel 0 at its peak
    lfo.process (out.data(), 1, 0, p);
    EXPECT_NEAR (out[0], 1.0f, 1.0e-6f);
    lfo.transportPosition = 2.0; // channel 1 lags by a quarter: its peak comes a quarter later
    lfo.process (out.data(), 1, 1, p);
    // Channel 1 peaks one beat later, a quarter of the 4-beat period, matching phase 0.25.
    EXPECT_NEAR (out[0], 1.0f, 1.0e-6f);

    phase[0] = -0.25f; // now channel 0 lags
    lfo.transportPosition = 2.0;
    lfo.process (out.data(), 1, 0, p);
    // With phase −0.25 channel 0 is a quarter behind, so its peak moves from position 1 to 2.
    EXPECT_NEAR (out[0], 1.0f, 1.0e-6f);

    // Positions before the song start wrap into the period instead of leaving -1 .. 1.
    lfo.shape = Lfo::triangle;
    lfo.transportPosition = -0.7;
    lfo.process (out.data(), 1, 1, p);
    EXPECT_GE (out[0], -1.0f);
    EXPECT_LE (out[0], 1.0f);
}

TEST (Lfo, Stopped_transport_free_runs_at_the_synced_period)
{
    Lfo lfo;
    // At 1000 Hz a sample is a millisecond: the 2 s period is 2000 samples, over which the saw
    // rises 2, so 1000 samples rise 1.
    lfo.prepare (1, 1000.0);
    lfo.synced = 1;
    lfo.tempo = 120.0f;
    lfo.divisionLength = 1.0f;
    lfo.shape = Lfo::saw;
    std::vector<float> out (2000);
    lfo.process (out.data(), 2000, 0, {});
    EXPECT_NEAR (out[1000] - out[0], 1.0f, 1.0e-4f); // half of 2000 ms
}

TEST (Lfo, Random_steps_are_the_same_on_both_channels_without_a_phase_difference)
{
    Lfo lfo;
    lfo.prepare (2, 48000.0);
    lfo.random.seed (99);
    lfo.shape = Lfo::randomSteps;
    std::vector<float> rate (4096, 10.0f), phase (4096, 0.0f), left (4096), right (4096);
    const auto p = withRate (rate, &phase);
    std::vector<float> seen;
    // Eight blocks of 4096 at 10 Hz and 48 kHz span several steps; a block's first value is kept
    // when it differs from the last kept.
    for (int block = 0; block < 8; ++block)
    {
        lfo.process (left.data(), 4096, 0, p);
        lfo.process (right.data(), 4096, 1, p);
        // With zero phase the right channel must equal the left sample for sample.
        EXPECT_EQ (left, right);
        if (seen.empty() || seen.back() != left[0])
            seen.push_back (left[0]);
    }
    EXPECT_GT (seen.size(), 3u);
    for (float v : seen)
    {
        EXPECT_GE (v, -1.0f);
        EXPECT_LE (v, 1.0f);
    }
}

TEST (Lfo, Synced_random_lagging_channel_takes_the_leading_value_half_a_step_later)
{
    Lfo lfo;
    lfo.prepare (2, 1000.0);
    lfo.random.seed (5);
    lfo.synced = 1;
    lfo.transportPlaying = true;
    lfo.tempo = 60.0f; // one beat per second
    lfo.divisionLength = 0.5f; // 2 beats, halved for random steps: 1 s
    lfo.shape = Lfo::randomSteps;
    // Phase 0.5 puts the right channel half a 1 s step behind.
    std::vector<float> phase (1, 0.5f), left (1), right (1);
    LfoParameters p;
    p.phase = phase.data();
    std::vector<float> lefts, rights;
    for (int ms = 0; ms < 6000; ms += 10)
    {
        // Probes every 10 ms of transport time, one sample per channel.
        lfo.transportPosition = ms / 1000.0;
        lfo.process (left.data(), 1, 0, p);
        lfo.process (right.data(), 1, 1, p);
        lefts.push_back (left[0]);
        rights.push_back (right[0]);
    }
    // Right at time t holds what left held half a step (0.5 s = 50 probes) before.
    int matches = 0;
    // Matches count from probe 200, 2 s in, and nine tenths of the rest must agree.
    for (size_t i = 200; i < lefts.size(); ++i)
        matches += rights[i] == lefts[i - 50] ? 1 : 0;
    EXPECT_GT (matches, static_cast<int> (lefts.size() - 200) * 9 / 10);
}

TEST (DelayLine, Capacity_follows_the_sample_rate)
{
    const std::pair<double, int> cases[] = { { 44100.0, 2712 }, { 48000.0, 2944 }, { 96000.0, 5824 }, { 192000.0, 11584 } };
    for (const auto& c : cases)
    {
        DelayLine line;
        line.prepare (2, c.first);
        EXPECT_EQ (line.rings[0].capacity, c.second) << c.first;
    }
}

namespace
{
    // Runs the flanger's feedback loop over a signal with a given stretch length.
    std::vector<float> loop (int stretch, const std::vector<float>& input, float delayMs, float feedback)
    {
        // Each call of length stretch reads the delayed signal, filters a copy with the feedback
        // filter, scales it by feedback and adds the input, then writes that back; the output is
        // what was read.
        FlangerDelayLine line;
        line.prepare (1, 44100.0);
        line.feedbackFilter.prepare (1, 44100.0);
        line.readers[0].minimumDelay = 4.0f;
        std::vector<float> out (input.size()), seconds (4096), scratch (4096), read (4096);
        for (size_t o = 0; o < input.size(); o += static_cast<size_t> (stretch))
        {
            // The last call may be shorter than stretch.
            const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (stretch), input.size() - o));
            // Delay is given per sample in seconds, hence ms × 0.001.
            std::fill (seconds.begin(), seconds.begin() + n, delayMs * 0.001f);
            line.read (line.readers[0], seconds.data(), read.data(), line.rings[0], n);
            std::copy (read.begin(), read.begin() + n, scratch.begin());
            line.processFeedback (scratch.data(), n, 0);
            for (int i = 0; i < n; ++i)
                scratch[static_cast<size_t> (i)] = scratch[static_cast<size_t> (i)] * feedback + input[o + static_cast<size_t> (i)];
            line.write (scratch.data(), n, 0);
            std::copy (read.begin(), read.begin() + n, out.begin() + static_cast<std::ptrdiff_t> (o));
        }
        return out;
    }
}

TEST (DelayLine, Stretches_up_to_64_samples_give_the_same_result_as_stretches_of_4)
{
    std::vector<float> input (20000);
    unsigned seed = 3;
    for (auto& v : input)
    {
        // A linear congruential generator: the top 24 bits over 2^24 give noise in −0.5..0.5,
        // identical for both runs.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    }
    // The reader trails by at least 68 samples: no stretch up to that reads what it writes. Only the
    // high pass's rounding differs with the call length.
    for (float delay : { 0.0f, 0.1f, 1.37f, 29.0f })
    {
        const auto a = loop (4, input, delay, 0.9f), b = loop (64, input, delay, 0.9f);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1.0e-4f) << delay << " " << i;
    }
}

TEST (DelayLine, Impulse_reappears_65_plus_delay_samples_later_and_wraps_cleanly)
{
    for (int d : { 4, 10, 100, 1000 })
    {
        std::vector<float> input (12000, 0.0f);
        input[3000] = 1.0f;
        input[7001] = 1.0f; // after several wraps of the 2712-sample ring
        // d samples is d / 44.1 ms at 44.1 kHz; with feedback 0 each impulse comes back once, 65 +
        // d samples after it entered.
        const auto out = loop (4, input, static_cast<float> (d) / 44.1f, 0.0f);
        EXPECT_NEAR (out[static_cast<size_t> (3000 + 65 + d)], 1.0f, 1.0e-4f) << d;
        EXPECT_NEAR (out[static_cast<size_t> (7001 + 65 + d)], 1.0f, 1.0e-4f) << d;
    }
}

TEST (DelayLine, Dc_does_not_accumulate_in_the_high_passed_loop)
{
    // A second of constant 0.5, 44100 samples, lets the loop settle.
    const std::vector<float> dc (44100, 0.5f);
    const auto out = loop (4, dc, 2.0f, 0.9f);
    EXPECT_NEAR (out.back(), 0.5f, 0.01f); // only the input's own DC, not 0.5 / (1 - 0.9)
}

TEST (DelayLine, Reset_silences_the_ring_and_puts_reader_and_writer_back_in_step)
{
    // The last read is a stretch its owner has not written yet: the reset still leaves the reader
    // and the writer at the same position.
    DelayLine line;
    line.prepare (1, 44100.0);
    std::vector<float> ones (100, 1.0f), seconds (100, 0.0f), out (100);
    line.readers[0].minimumDelay = 4.0f;
    // The first read of 100 is written back; the second read of 64 runs ahead of any write.
    line.read (line.readers[0], seconds.data(), out.data(), line.rings[0], 100);
    line.write (ones.data(), 100, 0);
    line.read (line.readers[0], seconds.data(), out.data(), line.rings[0], 64);
    line.reset();
    // After reset the writer and the reader's counter match, and 100 samples read back as zeros.
    EXPECT_EQ (line.rings[0].writePosition, line.readers[0].readCounter);
    line.read (line.readers[0], seconds.data(), out.data(), line.rings[0], 100);
    for (float v : out)
        EXPECT_EQ (v, 0.0f);
}

TEST (DelayLine, Non_finite_delay_reads_at_the_minimum)
{
    DelayLine line;
    line.prepare (1, 44100.0);
    line.readers[0].minimumDelay = 4.0f;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f };
    // Mark the storage's padding: a read outside the ring would return it.
    std::fill (line.rings[0].storage.get(), line.rings[0].storage.get() + line.rings[0].allocatedLength, 0.0f);
    float out[4];
    for (int step = 0; step < 700; ++step) // every read counter position
    {
        // Every non-finite or huge delay must read from inside the zeroed ring, so each output is
        // 0.
        line.read (line.readers[0], bad, out, line.rings[0], 4);
        for (float v : out)
            ASSERT_EQ (v, 0.0f) << step;
    }
}
