#pragma once

#include <cstddef>
#include <cstdint>

// The small vector library the signal engine is built on: operations on arrays of 32-bit floats
// with an integer length, each returning a status code (0 on success, negative on bad arguments).
// Every operation is a plain contiguous loop that the compiler vectorises; none allocates.

enum VectorStatus : int
{
    vectorOk = 0,
    vectorBadSize = -6,          // a length that is not positive
    vectorNullPointer = -8,      // a null pointer argument
    vectorBadStageCount = -25,   // a biquad stage count that is not positive
    vectorContextMismatch = -17  // a state of the wrong kind
};

// Picks the code path for the processor; call before the first use and at every prepare.
VectorStatus vectorInit();

VectorStatus vectorFill (float value, float* destination, int length);
VectorStatus vectorZero (float* destination, int length);

// destination[i] = source[i] * multiplier + addend
VectorStatus vectorMultiplyConstantAdd (const float* source, float multiplier, float addend, float* destination, int length);
VectorStatus vectorMultiplyConstantAddInPlace (float multiplier, float addend, float* sourceDestination, int length);

// destination[i] = first[i] * second[i]
VectorStatus vectorMultiply (const float* first, const float* second, float* destination, int length);
// destination[i] = first[i] + second[i]
VectorStatus vectorAdd (const float* first, const float* second, float* destination, int length);
// destination[i] = second[i] - first[i]
VectorStatus vectorSubtract (const float* first, const float* second, float* destination, int length);

VectorStatus vectorSquareInPlace (float* sourceDestination, int length);

VectorStatus vectorExp (const float* source, float* destination, int length);
VectorStatus vectorSin (const float* source, float* destination, int length);
VectorStatus vectorTanh (const float* source, float* destination, int length);
// Toward zero; magnitudes of 2^23 or more (and non-finite values) pass unchanged.
VectorStatus vectorTruncate (const float* source, float* destination, int length);

// Biquad IIR cascade. The state lives in a caller-supplied buffer of vectorBiquadStateSize bytes.
struct VectorBiquadState;

VectorStatus vectorBiquadStateSize (int stageCount, int* sizeInBytes);
// taps: six per stage, b0 b1 b2 a0 a1 a2, with a0 = 1. delayLine: two values per stage, or null for zeros.
VectorStatus vectorBiquadInit (VectorBiquadState** state, const float* taps, int stageCount, const float* delayLine, uint8_t* buffer);
VectorStatus vectorBiquadGetDelayLine (const VectorBiquadState* state, float* delayLine);
VectorStatus vectorBiquadSetDelayLine (VectorBiquadState* state, const float* delayLine);
// Sets the delay line's values of magnitude below limit to 0, in place.
VectorStatus vectorBiquadFlushDelayLine (VectorBiquadState* state, float limit);
VectorStatus vectorBiquadFilterInPlace (float* sourceDestination, int length, VectorBiquadState* state);
// Two independent signals, each through its own state, in one pass: the two recursions overlap in
// the processor instead of each waiting on its own serial dependency. Each result equals what
// vectorBiquadFilterInPlace gives for that signal alone.
VectorStatus vectorBiquadFilterInPlace2 (float* first, VectorBiquadState* firstState,
                                         float* second, VectorBiquadState* secondState, int length);

// Four independent signals, each through its own one-stage state, in one pass with the four
// recursions side by side in one vector register. Each result equals what
// vectorBiquadFilterInPlace gives for that signal alone.
VectorStatus vectorBiquadFilterInPlace4 (float* const* signals, VectorBiquadState* const* states, int length);

// Up to four one-stage biquad recursions side by side in the lanes of one register, run in
// stretches that need not start together: a lane started from a state begins from that state's
// memory, as vectorBiquadFilterInPlace would, and a lane that ran before continues exactly as if its
// stretches had been one call. So the recursions of two filters that run at different times, such
// as one block's last stretch of one and the next stretch of another, share one serial chain.
struct VectorBiquadLanes
{
    float taps[5][4] = {};    // b0 b1 b2 a1 a2, by lane
    float history[4][4] = {}; // the last two inputs and outputs x1 x2 y1 y2, by lane
    float memory[2][4] = {};  // a started lane's state memory, for its first two samples
    VectorBiquadState* states[4] = {};
    bool started[4] = {}; // the next run takes the lane's first two samples from its memory
};

// Starts a lane from a one-stage state's coefficients and memory.
VectorStatus vectorBiquadLanesStart (VectorBiquadLanes& lanes, int lane, VectorBiquadState* state);
// Runs every lane with a signal length samples on, in place; a null signal leaves its lane as it
// is. A lane's first stretch after its start needs at least three samples.
VectorStatus vectorBiquadLanesRun (VectorBiquadLanes& lanes, float* const* signals, int length);
// Writes a lane's memory back into its state; a lane that has not run since its start leaves the
// state's memory as it was.
VectorStatus vectorBiquadLanesFinish (VectorBiquadLanes& lanes, int lane);

// Memory on 64-byte boundaries; free with vectorFree.
float* vectorAllocateFloats (int length);
uint8_t* vectorAllocateBytes (int length);
void vectorFree (void* memory);
