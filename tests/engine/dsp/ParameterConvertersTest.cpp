/*
 * Checks the plain functions behind parameter values: converters between a 0..1 position and a
 * value in a range, the grid that snaps values to hundredths, frequency to note number and back in
 * scalar and vector form, and beat division names. Each converter takes a minimum and a maximum
 * plus a position or a value, and the table cases check both directions against one pair. The grid
 * tests feed every hundredth through two-decimal text, then probe ties, ends and NaN.
 */
#include "engine/dsp/BeatDivision.h"
#include "engine/dsp/ParameterConverters.h"
#include "engine/dsp/VectorFunctions.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace
{
    // One position and value that a converter pair must map onto each other.
    struct ConverterCase
    {
        const char* name;
        FromZeroToOne from;
        ToZeroToOne to;
        float minimum, maximum;
        float position;  // 0..1
        float value;     // plain value at that position
        float tolerance;
    };

    // The expected values fit min + (max − min) × position³ for cubic, the square for square, and
    // min × (max / min)^position for log: 0.025 + 9.975 × 0.125 = 1.271875, 0.1 + 9.9 × 0.25 =
    // 2.575 and 20 × 1000^0.5 ≈ 632.46.
    const ConverterCase converterCases[] = {
        { "cubic middle", cubicFrom0to1, cubicTo0to1, 0.025f, 10.0f, 0.5f, 1.271875f, 1.0e-5f },
        { "cubic default rate", cubicFrom0to1, cubicTo0to1, 0.025f, 10.0f, 0.4606f, 1.0f, 2.0e-3f },
        { "square middle", squareFrom0to1, squareTo0to1, 0.1f, 10.0f, 0.5f, 2.575f, 1.0e-5f },
        { "square default delay", squareFrom0to1, squareTo0to1, 0.1f, 10.0f, 0.51737f, 2.75f, 1.0e-3f },
        { "log bottom", logFrequencyFrom0to1, logFrequencyTo0to1, 20.0f, 20000.0f, 0.0f, 20.0f, 1.0e-3f },
        { "log quarter", logFrequencyFrom0to1, logFrequencyTo0to1, 20.0f, 20000.0f, 0.25f, 112.47f, 0.01f },
        { "log geometric mean", logFrequencyFrom0to1, logFrequencyTo0to1, 20.0f, 20000.0f, 0.5f, 632.46f, 0.01f },
        { "log three quarters", logFrequencyFrom0to1, logFrequencyTo0to1, 20.0f, 20000.0f, 0.75f, 3556.6f, 0.5f },
        { "log top", logFrequencyFrom0to1, logFrequencyTo0to1, 20.0f, 20000.0f, 1.0f, 20000.0f, 0.05f },
    };
}

TEST (ParameterConverters, MapPositionsToValuesAndBack)
{
    for (const auto& c : converterCases)
    {
        SCOPED_TRACE (c.name);
        // For values above 1 the tolerance scales with the value, so 1.0e-5 on 1.271875 allows
        // about 1.27e-5.
        const float relativeTolerance = c.tolerance * std::max (1.0f, std::fabs (c.value));
        EXPECT_NEAR (c.from (c.minimum, c.maximum, c.position), c.value, relativeTolerance);
        // The inverse must give back the position within 0.001 in every case.
        EXPECT_NEAR (c.to (c.minimum, c.maximum, c.value), c.position, 1.0e-3f);
    }
}

TEST (ParameterConverters, ClampTheirArgumentFirst)
{
    // Positions outside 0..1 and values outside the range are clamped first; 400 Hz sits at
    // log(400 / 20) / log(1000) ≈ 0.4337.
    EXPECT_FLOAT_EQ (cubicFrom0to1 (0.025f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ (cubicFrom0to1 (0.025f, 10.0f, -1.0f), 0.025f);
    EXPECT_FLOAT_EQ (cubicTo0to1 (0.025f, 10.0f, -3.0f), 0.0f);
    EXPECT_FLOAT_EQ (squareTo0to1 (0.1f, 10.0f, 50.0f), 1.0f);
    EXPECT_FLOAT_EQ (logFrequencyTo0to1 (20.0f, 20000.0f, 0.0f), 0.0f);
    EXPECT_NEAR (logFrequencyFrom0to1 (20.0f, 20000.0f, 7.0f), 20000.0f, 0.05f);
    EXPECT_NEAR (squareTo0to1 (0.1f, 10.0f, 2.75f), 0.51737f, 1.0e-4f);
    EXPECT_NEAR (logFrequencyTo0to1 (20.0f, 20000.0f, 400.0f), 0.4337f, 1.0e-3f);
}

TEST (HostGrid, HoldsEveryHundredthExactlyAsItsTextReadsInEveryRange)
{
    // Minimum, maximum and default of each kind of flanger range, the free rates' 0.025 Hz first.
    const float ranges[][2] = { { 0.025f, 10.0f }, { 0.1f, 10.0f }, { -0.99f, 0.99f }, { -30.0f, 12.0f }, { 20.0f, 20000.0f } };

    for (const auto& range : ranges)
    {
        // The first and last whole hundredths inside the range.
        const auto first = static_cast<int> (std::ceil (range[0] * 100.0f));
        const auto last = static_cast<int> (std::floor (range[1] * 100.0f));

        for (int k = first; k <= last; ++k)
        {
            // Each hundredth goes through two-decimal text and back, and snap must leave the float
            // that text gives unchanged.
            const auto text = juce::String (k / 100.0, 2);
            const float value = text.getFloatValue();
            ASSERT_EQ (HostGrid::snap (range[0], range[1], value), value) << text << " in " << range[0] << " .. " << range[1];
        }
    }
}

TEST (HostGrid, SnapsToTheNearestHundredthOrEndAndHalvesToTheLowerHundredth)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values go to the nearest hundredth, with a tie going to the lower one, 1.005 → 1.0 and
    // −0.255 → −0.26; the range's ends count as grid points, so 0.0262 is nearer 0.025 than 0.03,
    // and values outside the range clamp to an end.
    const struct
    {
        float minimum, maximum, value, expected;
    } cases[] = {
        { 0.025f, 10.0f, 0.5f, 0.5f },          // typed or sent: stays
        { 0.025f, 10.0f, 0.2049f, 0.2f },
        { 0.025f, 10.0f, 0.2051f, 0.21f },
        { 0.025f, 10.0f, 1.005f, 1.0f },        // halfway, as the grid counted from 0.025 held 1 Hz
        { 0.025f, 10.0f, 2.005f, 2.0f },        // a float a hair above the midpoint is halfway too
        { 0.025f, 10.0f, 0.505f, 0.5f },
        { 0.025f, 10.0f, 9.995f, 9.99f },
        { -0.99f, 0.99f, -0.255f, -0.26f },
        { 0.025f, 10.0f, 0.025f, 0.025f },      // the minimum off the grid stays reachable
        { 0.025f, 10.0f, 0.0262f, 0.025f },     // nearer the minimum than 0.03
        { 0.025f, 10.0f, 0.0288f, 0.03f },
        { 0.025f, 10.0f, 10.0f, 10.0f },
        { 0.025f, 10.0f, 12.0f, 10.0f },
        { 0.025f, 10.0f, -3.0f, 0.025f },
        { 0.1f, 10.0f, 2.971107f, 2.97f },
        { 20.0f, 20000.0f, 12345.674f, 12345.67f },
        { 20.0f, 20000.0f, 16482.77f, 16482.77f }, // floats coarser than the tie's width
        { 20.0f, 20000.0f, 16482.764f, 16482.76f },
        { 20.0f, 20000.0f, 400.00006f, 400.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HostGrid::snap (c.minimum, c.maximum, c.value), c.expected)
            << c.value << " in " << c.minimum << " .. " << c.maximum;

    // NaN passes through rather than snapping to an end.
    EXPECT_TRUE (std::isnan (HostGrid::snap (0.025f, 10.0f, nan)));
}

TEST (NoteFunctions, FollowThePitchScale)
{
    // Note 69 is 440 Hz and twelve notes make an octave, so 880 Hz is note 81 and note 0 is about
    // 8.1758 Hz.
    EXPECT_NEAR (frequencyToNote (440.0f), 69.0f, 1.0e-4f);
    EXPECT_NEAR (frequencyToNote (880.0f), 81.0f, 1.0e-4f);
    EXPECT_NEAR (frequencyToNote (8.1757994f), 0.0f, 1.0e-4f);
    EXPECT_NEAR (noteToFrequency (69.0f), 440.0f, 1.0e-3f);
    EXPECT_NEAR (noteToFrequency (frequencyToNote (1234.5f)), 1234.5f, 0.01f);
}

TEST (NoteFunctions, HandleTheEndsOfTheirRange)
{
    // Frequencies at or below 0 map to −1500 and notes at or below −1500 to 0 Hz; notes above 1499
    // give what 1499 gives, which is still finite.
    EXPECT_EQ (frequencyToNote (0.0f), -1500.0f);
    EXPECT_EQ (frequencyToNote (-20.0f), -1500.0f);
    EXPECT_EQ (noteToFrequency (-1500.0f), 0.0f);
    EXPECT_EQ (noteToFrequency (-2000.0f), 0.0f);
    EXPECT_EQ (noteToFrequency (2000.0f), noteToFrequency (1499.0f));
    EXPECT_TRUE (std::isfinite (noteToFrequency (1499.0f)));
}

TEST (NoteFunctions, VectorFormFollowsTheScalarOne)
{
    // The vector layer's exponential: within 3e-7 relative; the same limits and NaN handling.
    const float notes[] = { -1600.0f, -1500.0f, -1499.0f, -100.0f, -1.5f, 0.0f, 12.3f, 69.0f, 127.7f, 150.0f, 1499.0f, 1600.0f,
                            std::numeric_limits<float>::quiet_NaN() };
    constexpr size_t count = sizeof (notes) / sizeof (notes[0]);
    float frequencies[count];
    vectorNoteToFrequency (notes, frequencies, count);

    for (size_t i = 0; i < count; ++i)
    {
        const float expected = noteToFrequency (notes[i]);
        // Where the scalar form gives NaN or exactly 0 the vector form must match exactly;
        // elsewhere within 3e-7 relative.
        if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (frequencies[i])) << notes[i];
        else if (expected == 0.0f)
            EXPECT_EQ (frequencies[i], 0.0f) << notes[i];
        else
            EXPECT_NEAR (frequencies[i], expected, 3.0e-7 * expected) << notes[i];
    }
}

TEST (BeatDivisionNames, NameEveryDivisionAndNothingElse)
{
    const char* expected[] = { "32/1", "16/1", "8/1", "4/1", "2/1", "1/1", "1/2", "3/8", "1/3",
                               "5/16", "1/4", "3/16", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32" };

    for (int i = 0; i < beatDivisionCount; ++i)
        EXPECT_STREQ (beatDivisionName (i), expected[i]) << i;

    // Indices just outside the table, −1 and 18, give an empty name.
    EXPECT_STREQ (beatDivisionName (-1), "");
    EXPECT_STREQ (beatDivisionName (18), "");
}
