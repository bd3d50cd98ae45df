/*
 * Implements the vector library's float operations as plain loops, and its biquad sections inside
 * byte buffers the caller supplies. Every operation checks pointers first and length second,
 * returning vectorNullPointer or vectorBadSize before touching memory, so a zero length is an
 * error rather than a no-op. A biquad section is used in three steps. vectorBiquadStateSize gives
 * the bytes to allocate. vectorBiquadInit lays a header, taps and a delay line out in that buffer
 * at 64-byte alignment and returns a pointer into it. The filter and delay-line calls then check
 * the header's marker before reading it.
 */
#include "VectorOps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
    // Stored in every header that vectorBiquadInit writes; a state pointer whose kind differs
    // yields vectorContextMismatch instead of being read as taps and delay.
    constexpr uint32_t biquadStateKind = 0x42517331; // marks a buffer that holds a biquad state
    constexpr size_t alignment = 64;

    // Zero is rejected as well as negative lengths, so callers with possibly empty blocks must
    // skip the call themselves.
    bool badLength (int length) { return length <= 0; }

    // Rounds a byte count up to the alignment, so taps and delay line start on their own lines.
    size_t aligned (size_t bytes) { return (bytes + alignment - 1) / alignment * alignment; }
}

// Header placed at the start of the aligned buffer; taps and delay point further into that same
// buffer, so the state lives and dies with the buffer and needs no freeing of its own.
struct VectorBiquadState
{
    uint32_t kind;
    int stageCount;
    float* taps;  // per stage: b0 b1 b2 a1 a2 (a0 is 1 and dropped)
    float* delay; // per stage: two values of the transposed direct form II
};

VectorStatus vectorInit()
{
    // One portable code path: the loops below are left to the compiler's vectoriser.
    return vectorOk;
}

VectorStatus vectorFill (float value, float* destination, int length)
{
    if (destination == nullptr)
        return vectorNullPointer;
    if (badLength (length))
        return vectorBadSize;

    for (int i = 0; i < length; ++i)
        destination[i] = value;

    return vectorOk;
}

VectorStatus vectorZero (float* destination, int length)
{
    return vectorFill (0.0f, destination, length);
}

VectorStatus vectorMultiplyConstantAdd (const float* source, float multiplier, float addend, float* destination, int length)
{
    if (source == nullptr || destination == nullptr)
        return vectorNullPointer;
    if (badLength (length))
        return vectorBadSize;

    for (int i = 0; i < length; ++i)
        destination[i] = source[i] * multiplier + addend;

    return vectorOk;
}

VectorStatus vectorMultiplyConstantAddInPlace (float multiplier, float addend, float* sourceDestination, int length)
{
    return vectorMultiplyConstantAdd (sourceDestination, multiplier, addend, sourceDestination, length);
}

namespace
{
    template <typename Operation>
    VectorStatus binary (const float* first, const float* second, float* destination, int length, Operation operation)
    {
        if (first == nullptr || second == nullptr || destination == nullptr)
            return vectorNullPointer;
        if (badLength (length))
            return vectorBadSize;

        for (int i = 0; i < length; ++i)
            destination[i] = operation (first[i], second[i]);

        return vectorOk;
    }

    template <typename Operation>
    VectorStatus unary (const float* source, float* destination, int length, Operation operation)
    {
        if (source == nullptr || destination == nullptr)
            return vectorNullPointer;
        if (badLength (length))
            return vectorBadSize;

        for (int i = 0; i < length; ++i)
            destination[i] = operation (source[i]);

        return vectorOk;
    }
}

VectorStatus vectorMultiply (const float* first, const float* second, float* destination, int length)
{
    return binary (first, second, destination, length, [] (float a, float b) { return a * b; });
}

VectorStatus vectorAdd (const float* first, const float* second, float* destination, int length)
{
    return binary (first, second, destination, length, [] (float a, float b) { return a + b; });
}

VectorStatus vectorSubtract (const float* first, const float* second, float* destination, int length)
{
    // Each destination value is the second input minus the first, not the first minus the second.
    return binary (first, second, destination, length, [] (float a, float b) { return b - a; });
}

VectorStatus vectorSquareInPlace (float* sourceDestination, int length)
{
    return unary (sourceDestination, sourceDestination, length, [] (float a) { return a * a; });
}

VectorStatus vectorExp (const float* source, float* destination, int length)
{
    return unary (source, destination, length, [] (float a) { return std::exp (a); });
}

VectorStatus vectorSin (const float* source, float* destination, int length)
{
    return unary (source, destination, length, [] (float a) { return std::sin (a); });
}

VectorStatus vectorTanh (const float* source, float* destination, int length)
{
    return unary (source, destination, length, [] (float a) { return std::tanh (a); });
}

VectorStatus vectorTruncate (const float* source, float* destination, int length)
{
    return unary (source, destination, length, [] (float a)
    {
        // Magnitudes of 2^23 and more are whole numbers already (and the cast would overflow).
        constexpr float wholeFrom = 8388608.0f;
        // The negated comparison also returns NaN unchanged; below 2^23 the int cast truncates
        // toward zero, so -2.7 gives -2 and 2.7 gives 2.
        if (! (std::fabs (a) < wholeFrom))
            return a;

        return static_cast<float> (static_cast<int32_t> (a));
    });
}

VectorStatus vectorBiquadStateSize (int stageCount, int* sizeInBytes)
{
    if (sizeInBytes == nullptr)
        return vectorNullPointer;
    if (stageCount <= 0)
        return vectorBadStageCount;

    // Each of the three regions is rounded up to 64 bytes: the header, five taps per stage, and
    // two delay values per stage. Where the header takes 24 bytes, one stage needs 64 + 64 + 64 =
    // 192 bytes, reported as 256 with the alignment slack.
    const size_t bytes = aligned (sizeof (VectorBiquadState)) + aligned (sizeof (float) * 5 * static_cast<size_t> (stageCount))
                       + aligned (sizeof (float) * 2 * static_cast<size_t> (stageCount));
    *sizeInBytes = static_cast<int> (bytes + alignment); // room to align a buffer that is not aligned
    return vectorOk;
}

VectorStatus vectorBiquadInit (VectorBiquadState** state, const float* taps, int stageCount, const float* delayLine, uint8_t* buffer)
{
    if (state == nullptr || taps == nullptr || buffer == nullptr)
        return vectorNullPointer;
    if (stageCount <= 0)
        return vectorBadStageCount;

    // Rounds the buffer address up to the next multiple of 64; the slack that
    // vectorBiquadStateSize adds keeps the shifted layout inside the buffer.
    auto address = reinterpret_cast<uintptr_t> (buffer);
    address = (address + alignment - 1) / alignment * alignment;
    auto* base = reinterpret_cast<uint8_t*> (address);

    auto* header = new (base) VectorBiquadState();
    header->kind = biquadStateKind;
    header->stageCount = stageCount;
    header->taps = reinterpret_cast<float*> (base + aligned (sizeof (VectorBiquadState)));
    header->delay = reinterpret_cast<float*> (base + aligned (sizeof (VectorBiquadState))
                                              + aligned (sizeof (float) * 5 * static_cast<size_t> (stageCount)));

    for (int stage = 0; stage < stageCount; ++stage)
    {
        // The caller gives six taps per stage (b0 b1 b2 a0 a1 a2); index 3, a0, is skipped, so the
        // coefficients must already be normalised to a0 = 1.
        const float* source = taps + 6 * stage;
        float* destination = header->taps + 5 * stage;
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
        destination[3] = source[4];
        destination[4] = source[5];

        // Without a delay line, each stage starts from rest.
        header->delay[2 * stage] = delayLine != nullptr ? delayLine[2 * stage] : 0.0f;
        header->delay[2 * stage + 1] = delayLine != nullptr ? delayLine[2 * stage + 1] : 0.0f;
    }

    *state = header;
    return vectorOk;
}

VectorStatus vectorBiquadGetDelayLine (const VectorBiquadState* state, float* delayLine)
{
    if (state == nullptr || delayLine == nullptr)
        return vectorNullPointer;
    if (state->kind != biquadStateKind)
        return vectorContextMismatch;

    // Copies two values per stage in stage order, the same layout vectorBiquadInit takes.
    std::memcpy (delayLine, state->delay, sizeof (float) * 2 * static_cast<size_t> (state->stageCount));
    return vectorOk;
}

VectorStatus vectorBiquadFilterInPlace (float* sourceDestination, int length, VectorBiquadState* state)
{
    if (sourceDestination == nullptr || state == nullptr)
        return vectorNullPointer;
    if (state->kind != biquadStateKind)
        return vectorContextMismatch;
    if (badLength (length))
        return vectorBadSize;

    // Stages run in series: each stage filters the whole block in place before the next stage
    // reads it. Its two delay values are saved back so that the next call continues where this one
    // stopped.
    for (int stage = 0; stage < state->stageCount; ++stage)
    {
        const float* t = state->taps + 5 * stage;
        const float b0 = t[0], b1 = t[1], b2 = t[2], a1 = t[3], a2 = t[4];
        float z1 = state->delay[2 * stage];
        float z2 = state->delay[2 * stage + 1];

        for (int i = 0; i < length; ++i)
        {
            const float x = sourceDestination[i];
            // In transposed direct form II, the output needs only the current input and the first
            // delay value; both delays are then updated from x and y.
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            sourceDestination[i] = y;
        }

        state->delay[2 * stage] = z1;
        state->delay[2 * stage + 1] = z2;
    }

    return vectorOk;
}

float* vectorAllocateFloats (int length)
{
    // A zero or negative length gives a null pointer rather than an empty allocation.
    return reinterpret_cast<float*> (vectorAllocateBytes (length > 0 ? length * static_cast<int> (sizeof (float)) : 0));
}

uint8_t* vectorAllocateBytes (int length)
{
    if (length <= 0)
        return nullptr;

    // std::aligned_alloc needs a size that is a multiple of the alignment, hence the rounding: 100
    // bytes becomes 128.
    const size_t bytes = aligned (static_cast<size_t> (length));
    return static_cast<uint8_t*> (std::aligned_alloc (alignment, bytes));
}

void vectorFree (void* memory)
{
    std::free (memory);
}
