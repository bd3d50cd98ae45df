#pragma once

#include <cstdint>

// Element-wise helpers shared by the process blocks. Outputs may alias inputs; a length of 0 does
// nothing. Plain loops that the compiler vectorises.

// out[i] = a[i] * b[i] + c[i]
void vectorMultiplyAdd (const float* a, const float* b, const float* c, float* out, uint64_t n);
// out[i] = factor * a[i] + b[i]
void vectorScaleAdd (const float* a, float factor, const float* b, float* out, uint64_t n);
// out[i] = factor * a[i] + offset
void vectorScaleOffset (const float* a, float factor, float offset, float* out, uint64_t n);
// out[i] = low if low > a[i], else high if high < a[i], else a[i]; a NaN passes unchanged.
void vectorClamp (const float* a, float low, float high, float* out, uint64_t n);
// a[i] = a[i] - floor (a[i]), in [0, 1).
void vectorFraction (float* a, uint64_t n);
// noteToFrequency of every value, with the vector layer's exponential (relative error below 3e-7).
void vectorNoteToFrequency (const float* notes, float* out, uint64_t n);
// Linear interpolation into a table at fractional positions, held at both ends.
void tableRead (const float* positions, const float* table, uint64_t tableLength, float* out, uint64_t n);
// The largest absolute value; negative infinity for an empty array.
void peakAbsolute (const float* a, float* out, uint64_t n);
// out[i] = a[i] if a[i] < b[i], else b[i]
void vectorMinimum (const float* a, const float* b, float* out, uint64_t n);
