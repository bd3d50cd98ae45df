/*
 * Element-wise float helpers: plain loops for arithmetic, Float4 groups for the vector-layer
 * functions, and scalar loops for table reads and the peak search. vectorFraction and
 * vectorNoteToFrequency call the same VectorMath routines the fused loops use.
 */
#include "VectorFunctions.h"

#include "Float4.h"
#include "ParameterConverters.h"
#include "VectorMath.h"

#include <cmath>
#include <cstring>
#include <limits>

void vectorMultiplyAdd (const float* a, const float* b, const float* c, float* out, uint64_t n)
{
    // Each output depends only on inputs at the same index, so out may alias any input.
    for (uint64_t i = 0; i < n; ++i)
        out[i] = a[i] * b[i] + c[i];
}

void vectorScaleAdd (const float* a, float factor, const float* b, float* out, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        out[i] = factor * a[i] + b[i];
}

void vectorScaleOffset (const float* a, float factor, float offset, float* out, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        out[i] = factor * a[i] + offset;
}

void vectorClamp (const float* a, float low, float high, float* out, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
    {
        const float x = a[i];
        out[i] = low > x ? low : (high < x ? high : x);
    }
}

void vectorFraction (float* a, uint64_t n)
{
    uint64_t i = 0;
    // Whole groups of four; the last one to three values take a partial load and store.
    for (; i + 4 <= n; i += 4)
        VectorMath::fraction (Float4::load (a + i)).store (a + i);
    if (i < n)
    {
        const auto rest = static_cast<int> (n - i);
        VectorMath::fraction (Float4::loadPartial (a + i, rest)).storePartial (a + i, rest);
    }
}

void vectorNoteToFrequency (const float* notes, float* out, uint64_t n)
{
    const Float4 highest = Float4::broadcast (NoteScale::highestNote);
    const Float4 lowest = Float4::broadcast (NoteScale::lowestNote);
    auto convert = [&] (Float4 note)
    {
        // Notes at or below the lowest give 0 Hz; NaN passes the limits and stays NaN.
        const Float4 limited = Float4::select (Float4::greaterThan (note, highest), highest, note);
        // Note 69 traces as e^(69 × 0.0577622652) ≈ 53.82, which times 8.1758 gives about 440 Hz.
        const Float4 frequency = VectorMath::exp (limited * NoteScale::exponentPerNote + 0.0f) * NoteScale::noteZeroFrequency + 0.0f;
        return Float4::select (Float4::lessOrEqual (note, lowest), Float4(), frequency);
    };

    uint64_t i = 0;
    for (; i + 4 <= n; i += 4)
        convert (Float4::load (notes + i)).store (out + i);
    if (i < n)
    {
        const auto rest = static_cast<int> (n - i);
        convert (Float4::loadPartial (notes + i, rest)).storePartial (out + i, rest);
    }
}

void tableRead (const float* positions, const float* table, uint64_t tableLength, float* out, uint64_t n)
{
    // An empty table leaves out unwritten.
    if (tableLength == 0)
        return;

    const double last = static_cast<double> (tableLength - 1);
    for (uint64_t i = 0; i < n; ++i)
    {
        const double p = positions[i];
        // A negative or NaN position reads the first entry; the NaN test is needed because every
        // comparison with NaN fails.
        if (p < 0.0 || std::isnan (p))
        {
            out[i] = table[0];
            continue;
        }
        // A position at or past the last reads the last entry, which keeps index + 1 inside the
        // table below.
        if (p >= last)
        {
            out[i] = table[tableLength - 1];
            continue;
        }

        // For p = 2.25 with table[2] = 1 and table[3] = 5, fraction 0.25 gives 1 × 0.75 + 5 × 0.25
        // = 2.
        const double k = std::floor (p);
        const double fraction = p - k;
        const auto index = static_cast<uint64_t> (k);
        out[i] = static_cast<float> (static_cast<double> (table[index]) * (1.0 - fraction)
                                     + fraction * static_cast<double> (table[index + 1]));
    }
}

void peakAbsolute (const float* a, float* out, uint64_t n)
{
    if (n == 0)
    {
        *out = -std::numeric_limits<float>::infinity();
        return;
    }

    // Magnitudes compare like their bit patterns read as integers, and an integer maximum runs
    // four samples at a time where a float maximum would wait on the previous comparison at every
    // sample. NaNs (patterns above infinity's) count as -1, so they never win, as with a float
    // comparison, and an array of NaNs only gives negative infinity.
    constexpr int32_t infinityBits = 0x7f800000;
    int32_t peak = -1;
    for (uint64_t i = 0; i < n; ++i)
    {
        int32_t bits;
        std::memcpy (&bits, a + i, sizeof bits);
        // Clearing the sign bit leaves the magnitude's pattern, so -3 and 3 compare equal.
        bits &= 0x7fffffff;
        bits = bits > infinityBits ? -1 : bits;
        peak = bits > peak ? bits : peak;
    }

    // Only an array of NaNs leaves peak at -1; otherwise the winning bit pattern is copied back as
    // the float magnitude, infinity included.
    if (peak < 0)
        *out = -std::numeric_limits<float>::infinity();
    else
        std::memcpy (out, &peak, sizeof peak);
}

void vectorMinimum (const float* a, const float* b, float* out, uint64_t n)
{
    // A NaN in either a or b fails the comparison, so out takes b.
    for (uint64_t i = 0; i < n; ++i)
        out[i] = a[i] < b[i] ? a[i] : b[i];
}
