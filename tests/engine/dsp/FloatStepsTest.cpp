// The random steps' timer jumps over stretches of additions where nothing can happen; it must land
// exactly where the additions one by one would.

#include "engine/dsp/FloatSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Start value, step, the limit each sum must stay below, and a cap on the number of additions.
    struct StepsCase
    {
        const char* name;
        float start;
        float step;
        float limit;
        int maxSteps;
    };

    // The additions one by one, as the timer made them before.
    int addOneByOne (float& value, float step, float limit, int maxSteps)
    {
        // Stops before an addition that would reach or pass limit, or after maxSteps; a NaN limit
        // fails the comparison at once, so nothing is added.
        int made = 0;
        while (made < maxSteps && value + step < limit)
        {
            value += step;
            ++made;
        }
        return made;
    }
}

TEST (FloatSteps, Jumps_land_where_one_addition_at_a_time_lands)
{
    const float inf = std::numeric_limits<float>::infinity();
    // In the halfway case floats between 1 and 2 are 2^−23 apart, so a step of one and a half
    // spacings rounds on ties; near 99999 floats are 2^−7 apart and a step of about 0.0052 rounds
    // up to a whole spacing each time.
    const StepsCase cases[] = {
        { "48 kHz timer towards half a 16 s period", 0.0f, static_cast<float> (1000.0 / 48000.0), 8142.0f, 1 << 20 },
        { "44.1 kHz timer from a remainder, crossing binades", 3.75f, static_cast<float> (1000.0 / 44100.0), 4000.0f, 1 << 20 },
        { "stops at the step count", 1.0f, 0.001f, inf, 4096 },
        { "limit below the first addition", 10.0f, 0.5f, 10.25f, 100 },
        { "step exactly halfway between spacings", 1.0f, 3.0f * std::ldexp (1.0f, -24), 2.5f, 1 << 22 },
        { "step larger than the value", 0.01f, 1.0f, 300.0f, 1000 },
        { "NaN limit", 5.0f, 0.1f, std::numeric_limits<float>::quiet_NaN(), 100 },
        { "192 kHz from the first sample's 99999 ms", 99999.0f, static_cast<float> (1000.0 / 192000.0), 120000.0f, 1 << 22 },
    };

    for (const auto& c : cases)
    {
        float jumped = c.start, stepped = c.start;
        const int made = FloatSteps::addWhileBelow (jumped, c.step, c.limit, c.maxSteps);
        const int expected = addOneByOne (stepped, c.step, c.limit, c.maxSteps);
        // Both the number of additions and the final value must match exactly.
        EXPECT_EQ (made, expected) << c.name;
        EXPECT_EQ (jumped, stepped) << c.name;
    }
}

TEST (FloatSteps, Smallest_float_at_least_a_double)
{
    // 1e39 is beyond the largest float, so only infinity meets the bounds; −2.5 and 4096 are exact
    // floats and must come back unchanged.
    for (double x : { 0.1, 8142.5, 1.0 / 3.0, 4096.0, 1.0e39, -2.5 })
    {
        const float f = FloatSteps::smallestFloatAtLeast (x);
        EXPECT_GE (static_cast<double> (f), x) << x;
        EXPECT_LT (static_cast<double> (std::nextafter (f, -std::numeric_limits<float>::infinity())), x) << x;
    }
}
