/*
 * Checks the biquad coefficient routine against a worked low-pass set and against the gain each
 * filter type should give at chosen frequencies, measured from the coefficients alone by
 * magnitudeAt. It then drives the block filter: memory carried per channel across calls,
 * coefficients rebuilt on a new sample rate, silence from zero settings, per-sample settings
 * sampled in 64-sample stretches, and unknown types leaving coefficients untouched. The input
 * comes from a seeded noise generator, so every run feeds the same samples.
 */
#include "engine/dsp/BiquadFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
    // Magnitude of the filter's response at a frequency, evaluated in double precision.
    double magnitudeAt (const BiquadCoefficients& c, double frequency)
    {
        const double w = 2.0 * 3.141592653589793 * frequency / c.sampleRate;
        const std::complex<double> z1 = std::polar (1.0, -w);
        const std::complex<double> z2 = z1 * z1;
        // Evaluates H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) on the unit circle,
        // with a0 already divided out. A probe of 0 gives z1 = 1, and a probe of 24000 at 48 kHz
        // gives w = pi and z1 = -1.
        return std::abs ((double (c.b0) + double (c.b1) * z1 + double (c.b2) * z2) / (1.0 + double (c.a1) * z1 + double (c.a2) * z2));
    }

    // Turns decibels into a linear gain: 6 dB gives about 1.995 and -6 dB about 0.501.
    double db (double gain) { return std::pow (10.0, gain / 20.0); }
}

TEST (BiquadCoefficients, Low_pass_1kHz_matches_the_worked_example)
{
    BiquadCoefficients c;
    BiquadFilter::computeCoefficients (c, 1000.0f, 0.0f, 0.0f, BiquadFilter::lowPass);
    // These numbers give a DC gain of 4 * 0.0047304 / (1 - 1.8484969 + 0.8674186) ≈ 0.0189216 /
    // 0.0189217 ≈ 1, as a low pass should. The tolerances catch any change in the formula.
    EXPECT_NEAR (c.b0, 0.0047304f, 2.0e-7f);
    EXPECT_NEAR (c.b1, 2.0f * 0.0047304f, 4.0e-7f);
    EXPECT_NEAR (c.b2, 0.0047304f, 2.0e-7f);
    EXPECT_NEAR (c.a1, -1.8484969f, 2.0e-6f);
    EXPECT_NEAR (c.a2, 0.8674186f, 2.0e-6f);
}

struct ResponseCase
{
    const char* name;
    int type;
    float frequency, resonance, gain;
    double probe;    // where the response is measured
    double expected; // its magnitude there
    double tolerance;
};

class BiquadResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P (BiquadResponse, Has_the_expected_gain_at_the_probe_frequency)
{
    const auto& p = GetParam();
    BiquadCoefficients c;
    // The sample rate is set before computing, because computeCoefficients reads it from the
    // record.
    c.sampleRate = 48000.0f;
    BiquadFilter::computeCoefficients (c, p.frequency, p.resonance, p.gain, p.type);
    EXPECT_NEAR (magnitudeAt (c, p.probe), p.expected, p.tolerance) << p.name;
}

// The type is given as an integer from 0 to 7. The shelf cases take their shelf gain from the
// resonance argument: the gain of -30 or 30 passed alongside leaves the expected ±12 dB at DC
// unchanged. The peak cases take theirs from gain.
INSTANTIATE_TEST_SUITE_P (AllTypes, BiquadResponse, ::testing::Values (
    ResponseCase { "low pass passes DC", 0, 1000.0f, 0.0f, 0.0f, 1.0, 1.0, 1.0e-4 },
    ResponseCase { "low pass Q at cut-off", 0, 1000.0f, 6.0f, 0.0f, 1000.0, db (6.0), 1.0e-3 },
    ResponseCase { "low pass stops Nyquist", 0, 1000.0f, 0.0f, 0.0f, 24000.0, 0.0, 1.0e-4 },
    ResponseCase { "high pass stops DC", 1, 200.0f, -6.0f, 0.0f, 0.0, 0.0, 1.0e-6 },
    ResponseCase { "high pass Q -6 dB at cut-off", 1, 200.0f, -6.0f, 0.0f, 200.0, db (-6.0), 1.0e-3 },
    ResponseCase { "high pass passes Nyquist", 1, 200.0f, -6.0f, 0.0f, 24000.0, 1.0, 1.0e-4 },
    ResponseCase { "band pass unity at centre", 2, 2000.0f, 3.0f, 0.0f, 2000.0, 1.0, 1.0e-3 },
    ResponseCase { "band pass stops DC", 2, 2000.0f, 3.0f, 0.0f, 0.0, 0.0, 1.0e-6 },
    ResponseCase { "notch removes centre", 3, 2000.0f, 0.0f, 0.0f, 2000.0, 0.0, 1.0e-3 },
    ResponseCase { "notch passes DC", 3, 2000.0f, 0.0f, 0.0f, 0.0, 1.0, 1.0e-4 },
    ResponseCase { "peak boost at centre", 4, 1000.0f, 0.0f, 9.0f, 1000.0, db (9.0), 2.0e-3 },
    ResponseCase { "peak cut at centre", 4, 1000.0f, 0.0f, -9.0f, 1000.0, db (-9.0), 2.0e-3 },
    ResponseCase { "low shelf boost from resonance", 5, 400.0f, 12.0f, -30.0f, 0.0, db (12.0), 1.0e-3 },
    ResponseCase { "low shelf cut from resonance", 5, 400.0f, -12.0f, 30.0f, 0.0, db (-12.0), 1.0e-4 },
    ResponseCase { "low shelf leaves highs", 5, 400.0f, 12.0f, 0.0f, 24000.0, 1.0, 1.0e-3 },
    ResponseCase { "high shelf boost at Nyquist", 6, 400.0f, 12.0f, 0.0f, 24000.0, db (12.0), 1.0e-3 },
    ResponseCase { "high shelf cut at Nyquist", 6, 400.0f, -12.0f, 0.0f, 24000.0, db (-12.0), 1.0e-4 },
    ResponseCase { "high shelf leaves DC", 6, 400.0f, -12.0f, 0.0f, 0.0, 1.0, 1.0e-4 },
    ResponseCase { "all pass flat at 300 Hz", 7, 1000.0f, 0.0f, 0.0f, 300.0, 1.0, 1.0e-4 },
    ResponseCase { "all pass flat at 5 kHz", 7, 1000.0f, 0.0f, 0.0f, 5000.0, 1.0, 1.0e-4 }));

TEST (BiquadCoefficients, Flat_low_shelf_has_equal_numerator_and_denominator)
{
    BiquadCoefficients c;
    BiquadFilter::computeCoefficients (c, 400.0f, 0.0f, 0.0f, BiquadFilter::lowShelf);
    EXPECT_NEAR (c.b0, 1.0f, 1.0e-6f);
    EXPECT_NEAR (c.b1, c.a1, 1.0e-6f);
    EXPECT_NEAR (c.b2, c.a2, 1.0e-6f);
}

TEST (BiquadCoefficients, Unknown_type_leaves_the_record_unchanged)
{
    BiquadCoefficients c;
    BiquadFilter::computeCoefficients (c, 1000.0f, 0.0f, 0.0f, BiquadFilter::lowPass);
    const BiquadCoefficients before = c;
    // -1, 8 and 1000 all lie outside the types 0 to 7 used above.
    for (int type : { -1, 8, 1000 })
    {
        BiquadFilter::computeCoefficients (c, 3000.0f, 6.0f, 6.0f, type);
        EXPECT_EQ (c.b0, before.b0);
        EXPECT_EQ (c.a1, before.a1);
        EXPECT_EQ (c.a2, before.a2);
    }
}

namespace
{
    std::vector<float> noise (size_t n, unsigned seed)
    {
        std::vector<float> v (n);
        for (auto& x : v)
        {
            // A linear congruential step, so a given seed always yields the same sequence.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 lie in [0, 1), and scaling maps that to [-1, 1).
            x = static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f;
        }
        return v;
    }

    // Settings held at one value for the whole call, unlike the per-sample buffers used further
    // down.
    BiquadFilterParameters constants (float frequency, float resonance)
    {
        BiquadFilterParameters p;
        p.frequency.value = frequency;
        p.resonance.value = resonance;
        return p;
    }
}

TEST (BiquadFilterBlock, Memory_carries_across_calls_and_channels_stay_independent)
{
    BiquadFilter whole (BiquadFilter::lowPass), split (BiquadFilter::lowPass);
    whole.prepare (2, 44100.0);
    split.prepare (2, 44100.0);
    const auto params = constants (800.0f, 3.0f);

    auto reference = noise (1000, 1);
    whole.process (reference.data(), reference.size(), 0, params);

    // The same signal in uneven pieces, with channel 1 processed in between.
    auto pieces = noise (1000, 1);
    auto other = noise (1000, 2);
    size_t offset = 0;
    // The lengths add up to 1000, and the piece edges at 1, 64, 264 and 269 fall across the
    // filter's 64-sample stretches.
    for (size_t length : { 1u, 63u, 200u, 5u, 731u })
    {
        split.process (pieces.data() + offset, length, 0, params);
        split.process (other.data() + offset, length, 1, params);
        offset += length;
    }

    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_NEAR (reference[i], pieces[i], 1.0e-6f) << i; // the memory is carried, up to rounding
}

TEST (BiquadFilterBlock, A_new_sample_rate_gives_new_coefficients_for_unchanged_settings)
{
    // A host moving from 44.1 to 96 kHz prepares again; filters whose settings never move (the
    // LFO smoothing, the feedback high pass) must not keep the old rate's response.
    const auto params = constants (200.0f, -3.0f);
    BiquadFilter reprepared (BiquadFilter::highPass), fresh (BiquadFilter::highPass);
    reprepared.prepare (2, 44100.0);
    auto before = noise (300, 4);
    reprepared.process (before.data(), before.size(), 0, params);

    // The exact comparison below means preparing again must both rebuild the coefficients and
    // clear the 300 samples of memory from the old rate.
    reprepared.prepare (2, 96000.0);
    fresh.prepare (2, 96000.0);
    auto a = noise (500, 5);
    auto b = a;
    reprepared.process (a.data(), a.size(), 0, params);
    fresh.process (b.data(), b.size(), 0, params);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;
}

TEST (BiquadFilterBlock, Fresh_filter_with_all_zero_settings_outputs_silence)
{
    BiquadFilter filter (BiquadFilter::lowPass);
    filter.prepare (1, 44100.0);
    auto x = noise (64, 3);
    // A cut-off of zero has to produce silence, with no NaN or other output.
    filter.process (x.data(), x.size(), 0, constants (0.0f, 0.0f));
    for (float v : x)
        EXPECT_EQ (v, 0.0f);
}

TEST (BiquadFilterBlock, Per_sample_settings_update_every_64_samples_from_the_stretch_start)
{
    BiquadFilter filter (BiquadFilter::lowPass);
    filter.prepare (1, 44100.0);
    std::vector<float> frequency (200), resonance (200, 0.0f);
    for (size_t i = 0; i < frequency.size(); ++i)
        frequency[i] = 100.0f + static_cast<float> (i);

    BiquadFilterParameters p;
    p.frequency.buffer = frequency.data();
    p.resonance.buffer = resonance.data();
    std::vector<float> x (200, 1.0f);
    filter.process (x.data(), x.size(), 0, p);
    // Stretches start at samples 0, 64, 128 and 192, so the last setting read is frequency[192] =
    // 292.
    EXPECT_EQ (filter.lastFrequency, 100.0f + 192.0f); // the last stretch starts at sample 192

    // A type change alone recomputes the coefficients and keeps the memory.
    const float b0Before = filter.coefficients.b0;
    filter.filterType = BiquadFilter::highPass;
    // With zero input, y[0] can only be non-zero if this reset leaves the samples held from the
    // low pass in place.
    filter.reset();
    std::vector<float> y (1, 0.0f);
    filter.process (y.data(), 1, 0, p);
    EXPECT_NE (filter.coefficients.b0, b0Before);
    EXPECT_NE (y[0], 0.0f); // the low-pass memory still rings into the high pass
}

TEST (BiquadFilterBlock, Unknown_type_keeps_the_previous_coefficients_in_force)
{
    BiquadFilter filter (BiquadFilter::lowPass);
    filter.prepare (1, 44100.0);
    std::vector<float> x (16, 1.0f);
    filter.process (x.data(), x.size(), 0, constants (1000.0f, 0.0f));
    const BiquadCoefficients before = filter.coefficients;
    // Type 8 is unknown, so even the move to 2000 Hz must not alter the coefficients computed for
    // 1000 Hz.
    filter.filterType = 8;
    filter.process (x.data(), x.size(), 0, constants (2000.0f, 0.0f));
    EXPECT_EQ (filter.coefficients.b0, before.b0);
    EXPECT_EQ (filter.coefficients.a1, before.a1);
}
