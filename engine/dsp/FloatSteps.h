#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// A float counter that grows by the same step at every sample gives, within one binade, the same
// rounded increment at every addition. These helpers jump over such stretches with exactly the
// value the additions one by one would reach.
namespace FloatSteps
{
    // 2^e as a double, for exponents of normal doubles.
    inline double powerOfTwo (int e) noexcept
    {
        const uint64_t bits = static_cast<uint64_t> (e + 1023) << 52;
        double x;
        std::memcpy (&x, &bits, sizeof x);
        return x;
    }

    // The smallest float whose double value is at least x.
    inline float smallestFloatAtLeast (double x) noexcept
    {
        auto f = static_cast<float> (x);
        if (static_cast<double> (f) < x)
            f = std::nextafter (f, std::numeric_limits<float>::infinity());
        return f;
    }

    // Adds step to value one addition at a time, at most maxSteps times, stopping before the
    // addition whose result would not stay below limit. Returns the additions made. value and
    // step are meant to be positive; other values take the additions one by one.
    inline int addWhileBelow (float& value, float step, float limit, int maxSteps) noexcept
    {
        int made = 0;
        while (made < maxSteps)
        {
            const float next = value + step;
            if (! (next < limit))
                break;
            value = next;
            ++made;

            if (! (value > 0.0f) || ! (step > 0.0f) || step > value || ! (value < std::numeric_limits<float>::max()))
                continue;

            // Within [2^(e-1), 2^e) every addition adds the step rounded to the binade's spacing,
            // unless the step falls exactly halfway between two multiples of the spacing (then the
            // rounding alternates), and as long as the exact sum stays below 2^e.
            uint32_t bits;
            std::memcpy (&bits, &value, sizeof bits);
            const int exponent = static_cast<int> (bits >> 23) - 126; // value in [2^(e-1), 2^e)
            const double binadeEnd = powerOfTwo (exponent);
            const double spacing = powerOfTwo (exponent - 24);
            const double steps = static_cast<double> (step) / spacing;
            if (steps - std::floor (steps) == 0.5)
                continue;

            const double increment = static_cast<double> (value + step) - static_cast<double> (value);
            const double v = value;
            // One addition short of each bound, so that rounding in these divisions cannot overstep.
            const double withinBinade = std::floor ((binadeEnd - static_cast<double> (step) - v) / increment) - 1.0;
            const double belowLimit = std::ceil ((static_cast<double> (limit) - v) / increment) - 2.0;
            const double jump = std::min ({ withinBinade, belowLimit, static_cast<double> (maxSteps - made) });
            if (jump >= 1.0)
            {
                const auto count = static_cast<int> (jump);
                value = static_cast<float> (v + count * increment);
                made += count;
            }
        }
        return made;
    }
}
