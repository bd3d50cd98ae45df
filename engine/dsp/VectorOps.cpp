#include "VectorOps.h"

#include "Float4.h"
#include "Float8.h"
#include "VectorMath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{
    constexpr uint32_t biquadStateKind = 0x42517331; // marks a buffer that holds a biquad state
    constexpr size_t alignment = 64;

    bool badLength (int length) { return length <= 0; }

    // Rounds a byte count up to the alignment, so taps and delay line start on their own lines.
    size_t aligned (size_t bytes) { return (bytes + alignment - 1) / alignment * alignment; }
}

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
    return binary (first, second, destination, length, [] (float a, float b) { return b - a; });
}

VectorStatus vectorSquareInPlace (float* sourceDestination, int length)
{
    return unary (sourceDestination, sourceDestination, length, [] (float a) { return a * a; });
}

namespace
{
    // The function four lanes at a time; a last partial group runs on zero-padded lanes.
    template <typename Function>
    VectorStatus mapFour (const float* source, float* destination, int length, Function function)
    {
        if (source == nullptr || destination == nullptr)
            return vectorNullPointer;
        if (badLength (length))
            return vectorBadSize;

        int i = 0;
        for (; i + 4 <= length; i += 4)
            function (Float4::load (source + i)).store (destination + i);
        if (i < length)
            function (Float4::loadPartial (source + i, length - i)).storePartial (destination + i, length - i);

        return vectorOk;
    }
}

VectorStatus vectorExp (const float* source, float* destination, int length)
{
    return mapFour (source, destination, length, [] (Float4 a) { return VectorMath::exp (a); });
}

VectorStatus vectorSin (const float* source, float* destination, int length)
{
    return mapFour (source, destination, length, [] (Float4 a) { return VectorMath::sin (a); });
}

VectorStatus vectorTanh (const float* source, float* destination, int length)
{
    return mapFour (source, destination, length, [] (Float4 a) { return VectorMath::tanh (a); });
}

VectorStatus vectorTruncate (const float* source, float* destination, int length)
{
    return unary (source, destination, length, [] (float a)
    {
        // Magnitudes of 2^23 and more are whole numbers already (and the cast would overflow).
        constexpr float wholeFrom = 8388608.0f;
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
        const float* source = taps + 6 * stage;
        float* destination = header->taps + 5 * stage;
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
        destination[3] = source[4];
        destination[4] = source[5];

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

    std::memcpy (delayLine, state->delay, sizeof (float) * 2 * static_cast<size_t> (state->stageCount));
    return vectorOk;
}

VectorStatus vectorBiquadSetDelayLine (VectorBiquadState* state, const float* delayLine)
{
    if (state == nullptr || delayLine == nullptr)
        return vectorNullPointer;
    if (state->kind != biquadStateKind)
        return vectorContextMismatch;

    std::memcpy (state->delay, delayLine, sizeof (float) * 2 * static_cast<size_t> (state->stageCount));
    return vectorOk;
}

VectorStatus vectorBiquadFlushDelayLine (VectorBiquadState* state, float limit)
{
    if (state == nullptr)
        return vectorNullPointer;
    if (state->kind != biquadStateKind)
        return vectorContextMismatch;

    for (int i = 0; i < 2 * state->stageCount; ++i)
        if (std::fabs (state->delay[i]) < limit)
            state->delay[i] = 0.0f;
    return vectorOk;
}

namespace
{
    // One section over `lanes` independent signals. The first two samples come from the stored
    // memory (transposed direct form II), the rest in direct form I: its only serial dependency is
    // one multiply and one subtraction per sample. The memory is rebuilt from the last two inputs
    // and outputs. The arithmetic per lane is the same for any lane count, so a signal filtered
    // alongside another gives the same result as filtered alone.
    template <int lanes>
    void filterSection (float* const* signal, const float* const* taps, float* const* delay, int length)
    {
        float b0[lanes], b1[lanes], b2[lanes], a1[lanes], a2[lanes], z1[lanes], z2[lanes];
        for (int k = 0; k < lanes; ++k)
        {
            b0[k] = taps[k][0]; b1[k] = taps[k][1]; b2[k] = taps[k][2]; a1[k] = taps[k][3]; a2[k] = taps[k][4];
            z1[k] = delay[k][0];
            z2[k] = delay[k][1];
        }

        if (length < 3)
        {
            for (int i = 0; i < length; ++i)
            {
                for (int k = 0; k < lanes; ++k)
                {
                    const float x = signal[k][i];
                    const float y = b0[k] * x + z1[k];
                    z1[k] = b1[k] * x - a1[k] * y + z2[k];
                    z2[k] = b2[k] * x - a2[k] * y;
                    signal[k][i] = y;
                }
            }
        }
        else
        {
            float x1[lanes], x2[lanes], y1[lanes], y2[lanes];
            for (int k = 0; k < lanes; ++k)
            {
                float* s = signal[k];
                x2[k] = s[0];
                y2[k] = b0[k] * x2[k] + z1[k];
                const float z = b1[k] * x2[k] - a1[k] * y2[k] + z2[k];
                x1[k] = s[1];
                y1[k] = b0[k] * x1[k] + z;
                s[0] = y2[k];
                s[1] = y1[k];
            }

            for (int i = 2; i < length; ++i)
            {
                for (int k = 0; k < lanes; ++k)
                {
                    const float x = signal[k][i];
                    const float partial = b0[k] * x + b1[k] * x1[k] + b2[k] * x2[k] - a2[k] * y2[k];
                    const float y = partial - a1[k] * y1[k];
                    signal[k][i] = y;
                    x2[k] = x1[k];
                    x1[k] = x;
                    y2[k] = y1[k];
                    y1[k] = y;
                }
            }

            for (int k = 0; k < lanes; ++k)
            {
                z1[k] = b1[k] * x1[k] - a1[k] * y1[k] + b2[k] * x2[k] - a2[k] * y2[k];
                z2[k] = b2[k] * x1[k] - a2[k] * y1[k];
            }
        }

        for (int k = 0; k < lanes; ++k)
        {
            delay[k][0] = z1[k];
            delay[k][1] = z2[k];
        }
    }
}

namespace
{
    // One sample of direct form I in every lane of a register, in the order all sections here
    // use, ((b0 x + b1 x1 + b2 x2) - a2 y2) - a1 y1; the history moves on by one sample.
    KOVRIN_INLINE_ALWAYS Float4 directFormStep (Float4 x, Float4 b0, Float4 b1, Float4 b2, Float4 a1, Float4 a2,
                                                Float4& x1, Float4& x2, Float4& y1, Float4& y2)
    {
        const Float4 partial = b0 * x + b1 * x1 + b2 * x2 - a2 * y2;
        const Float4 y = partial - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // Four samples from sample i of four signals as one vector per sample (lane k: signal k), and
    // back: register shuffles rather than lane by lane.
    KOVRIN_INLINE_ALWAYS void loadSamples (float* const* signals, int i, Float4& s0, Float4& s1, Float4& s2, Float4& s3)
    {
        s0 = Float4::load (signals[0] + i);
        s1 = Float4::load (signals[1] + i);
        s2 = Float4::load (signals[2] + i);
        s3 = Float4::load (signals[3] + i);
        Float4::transpose (s0, s1, s2, s3);
    }

    KOVRIN_INLINE_ALWAYS void storeSamples (float* const* signals, int i, Float4 s0, Float4 s1, Float4 s2, Float4 s3)
    {
        Float4::transpose (s0, s1, s2, s3);
        s0.store (signals[0] + i);
        s1.store (signals[1] + i);
        s2.store (signals[2] + i);
        s3.store (signals[3] + i);
    }
}

namespace
{
    // filterSection for two to four one-stage signals with the recursions in the lanes of one
    // register: the same arithmetic per lane, a quarter of the instructions. Unused lanes run on
    // zeros.
    template <int lanes>
    KOVRIN_INLINE_ALWAYS void filterSectionVector (float* const* signal, VectorBiquadState* const* states, int length)
    {
        static_assert (lanes >= 2 && lanes <= 4, "two to four lanes");
        // Built with brace lists, which become register shuffles; lane-by-lane stores followed by a
        // vector load would stall on every sample.
        float* const s0 = signal[0];
        float* const s1 = signal[1];
        float* const s2 = lanes > 2 ? signal[2] : nullptr;
        float* const s3 = lanes > 3 ? signal[3] : nullptr;
        auto gather = [=] (int i)
        {
            if constexpr (lanes == 2)
                return Float4 { s0[i], s1[i], 0.0f, 0.0f };
            else if constexpr (lanes == 3)
                return Float4 { s0[i], s1[i], s2[i], 0.0f };
            else
                return Float4 { s0[i], s1[i], s2[i], s3[i] };
        };
        auto scatter = [=] (int i, Float4 v)
        {
            s0[i] = v[0];
            s1[i] = v[1];
            if constexpr (lanes > 2)
                s2[i] = v[2];
            if constexpr (lanes > 3)
                s3[i] = v[3];
        };
        auto lanesOf = [states] (auto value)
        {
            float v[4] = {};
            for (int k = 0; k < lanes; ++k)
                v[k] = value (*states[k]);
            return Float4 { v[0], v[1], v[2], v[3] };
        };
        auto tap = [&] (int index) { return lanesOf ([index] (const VectorBiquadState& st) { return st.taps[index]; }); };
        auto memory = [&] (int index) { return lanesOf ([index] (const VectorBiquadState& st) { return st.delay[index]; }); };

        const Float4 b0 = tap (0), b1 = tap (1), b2 = tap (2), a1 = tap (3), a2 = tap (4);

        // As filterSection: two samples from the stored memory, the rest in direct form I.
        Float4 x2 = gather (0);
        Float4 y2 = b0 * x2 + memory (0);
        const Float4 z = b1 * x2 - a1 * y2 + memory (1);
        Float4 x1 = gather (1);
        Float4 y1 = b0 * x1 + z;
        scatter (0, y2);
        scatter (1, y1);

        auto step = [&] (Float4 x) { return directFormStep (x, b0, b1, b2, a1, a2, x1, x2, y1, y2); };

        // Four samples at a time: the signals are turned into one vector per sample and back by
        // register shuffles rather than lane by lane.
        int i = 2;
        if constexpr (lanes == 4)
        {
            // The signals' addresses from a copy of their own, which no store can alias.
            float* const rows[4] = { s0, s1, s2, s3 };
            for (; i + 4 <= length; i += 4)
            {
                Float4 r0, r1, r2, r3;
                loadSamples (rows, i, r0, r1, r2, r3);
                r0 = step (r0);
                r1 = step (r1);
                r2 = step (r2);
                r3 = step (r3);
                storeSamples (rows, i, r0, r1, r2, r3);
            }
        }
        else if constexpr (lanes == 2)
        {
            // The input terms of direct form I, b0 x + b1 x1 + b2 x2, depend on no output: they are
            // computed four samples at a time along each signal, and only the output terms run
            // sample by sample, with the two signals side by side (lanes 2 and 3 are dropped).
            // Each sample's arithmetic and its order stay as in step().
            Float4 inputTaps[2][3];
            for (int k = 0; k < 2; ++k)
                for (int j = 0; j < 3; ++j)
                    inputTaps[k][j] = Float4::broadcast (states[k]->taps[j]);
            Float4 previous[2] = { Float4 (0.0f, 0.0f, x2[0], x1[0]), Float4 (0.0f, 0.0f, x2[1], x1[1]) };

            for (; i + 4 <= length; i += 4)
            {
                Float4 inputTerms[2];
                for (int k = 0; k < 2; ++k)
                {
                    const Float4 x = Float4::load (signal[k] + i);
                    inputTerms[k] = inputTaps[k][0] * x + inputTaps[k][1] * Float4::oneBack (previous[k], x)
                                  + inputTaps[k][2] * Float4::twoBack (previous[k], x);
                    previous[k] = x;
                }

                const Float4 low = Float4::interleaveLow (inputTerms[0], inputTerms[1]);
                const Float4 high = Float4::interleaveHigh (inputTerms[0], inputTerms[1]);
                Float4 out[4];
                const Float4 terms[4] = { low, Float4::highHalf (low), high, Float4::highHalf (high) };
                for (int k = 0; k < 4; ++k)
                {
                    out[k] = (terms[k] - a2 * y2) - a1 * y1;
                    y2 = y1;
                    y1 = out[k];
                }
                const Float4 pairs01 = Float4::lowHalves (out[0], out[1]), pairs23 = Float4::lowHalves (out[2], out[3]);
                Float4::evenLanes (pairs01, pairs23).store (s0 + i);
                Float4::oddLanes (pairs01, pairs23).store (s1 + i);
            }

            // The last two inputs, for the samples left and the memory.
            x2 = Float4 (previous[0][2], previous[1][2], 0.0f, 0.0f);
            x1 = Float4 (previous[0][3], previous[1][3], 0.0f, 0.0f);
        }
        for (; i < length; ++i)
            scatter (i, step (gather (i)));

        const Float4 z1 = b1 * x1 - a1 * y1 + b2 * x2 - a2 * y2;
        const Float4 z2 = b2 * x1 - a2 * y1;
        for (int k = 0; k < lanes; ++k)
        {
            states[k]->delay[0] = z1[k];
            states[k]->delay[1] = z2[k];
        }
    }
}

namespace
{
    // filterSectionVector in the AVX encoding, where the processor has it: the same arithmetic
    // with three-operand instructions, which need no register copies. With several recursions side
    // by side the loop is bound by its instruction count as much as by its recursion.
    template <int lanes>
    KOVRIN_WIDE void filterSectionVectorEncodedForAvx (float* const* signal, VectorBiquadState* const* states, int length)
    {
        filterSectionVector<lanes> (signal, states, length);
    }

    template <int lanes>
    void runSectionVector (float* const* signal, VectorBiquadState* const* states, int length)
    {
        if (wideVectorsAvailable())
            filterSectionVectorEncodedForAvx<lanes> (signal, states, length);
        else
            filterSectionVector<lanes> (signal, states, length);
    }
}

VectorStatus vectorBiquadFilterInPlace (float* sourceDestination, int length, VectorBiquadState* state)
{
    if (sourceDestination == nullptr || state == nullptr)
        return vectorNullPointer;
    if (state->kind != biquadStateKind)
        return vectorContextMismatch;
    if (badLength (length))
        return vectorBadSize;

    for (int stage = 0; stage < state->stageCount; ++stage)
    {
        float* const signal[1] = { sourceDestination };
        const float* const taps[1] = { state->taps + 5 * stage };
        float* const delay[1] = { state->delay + 2 * stage };
        filterSection<1> (signal, taps, delay, length);
    }

    return vectorOk;
}

VectorStatus vectorBiquadFilterInPlace2 (float* first, VectorBiquadState* firstState,
                                         float* second, VectorBiquadState* secondState, int length)
{
    if (first == nullptr || second == nullptr || firstState == nullptr || secondState == nullptr)
        return vectorNullPointer;
    if (firstState->kind != biquadStateKind || secondState->kind != biquadStateKind
        || firstState->stageCount != secondState->stageCount)
        return vectorContextMismatch;
    if (badLength (length))
        return vectorBadSize;

    if (firstState->stageCount == 1 && length >= 3)
    {
        float* const signals[2] = { first, second };
        VectorBiquadState* const states[2] = { firstState, secondState };
        runSectionVector<2> (signals, states, length);
        return vectorOk;
    }

    for (int stage = 0; stage < firstState->stageCount; ++stage)
    {
        float* const signal[2] = { first, second };
        const float* const taps[2] = { firstState->taps + 5 * stage, secondState->taps + 5 * stage };
        float* const delay[2] = { firstState->delay + 2 * stage, secondState->delay + 2 * stage };
        filterSection<2> (signal, taps, delay, length);
    }

    return vectorOk;
}

VectorStatus vectorBiquadFilterInPlace4 (float* const* signals, VectorBiquadState* const* states, int length)
{
    if (signals == nullptr || states == nullptr)
        return vectorNullPointer;
    for (int k = 0; k < 4; ++k)
    {
        if (signals[k] == nullptr || states[k] == nullptr)
            return vectorNullPointer;
        if (states[k]->kind != biquadStateKind || states[k]->stageCount != 1)
            return vectorContextMismatch;
    }
    if (badLength (length))
        return vectorBadSize;

    if (length < 3)
    {
        // Too short for the vector set-up to pay; the per-lane arithmetic is the same.
        const float* taps[4] = { states[0]->taps, states[1]->taps, states[2]->taps, states[3]->taps };
        float* delay[4] = { states[0]->delay, states[1]->delay, states[2]->delay, states[3]->delay };
        filterSection<4> (signals, taps, delay, length);
        return vectorOk;
    }

    runSectionVector<4> (signals, states, length);
    return vectorOk;
}

namespace
{
    // Four lanes' coefficients and history, in registers while they run.
    struct LaneFilter
    {
        Float4 b0, b1, b2, a1, a2;
        Float4 x1, x2, y1, y2;
    };

    // Whole groups of four samples of four running lanes from sample i on, in place, each
    // sample's arithmetic as in vectorBiquadLanesRun's step(). Returns the first sample left.
    KOVRIN_INLINE_ALWAYS int runWholeGroups (LaneFilter& f, float* const* signals, int i, int length)
    {
        Float4 x1 = f.x1, x2 = f.x2, y1 = f.y1, y2 = f.y2;
        for (; i + 4 <= length; i += 4)
        {
            Float4 r0, r1, r2, r3;
            loadSamples (signals, i, r0, r1, r2, r3);
            const Float4 in0 = f.b0 * r0 + f.b1 * x1 + f.b2 * x2;
            const Float4 in1 = f.b0 * r1 + f.b1 * r0 + f.b2 * x1;
            const Float4 in2 = f.b0 * r2 + f.b1 * r1 + f.b2 * r0;
            const Float4 in3 = f.b0 * r3 + f.b1 * r2 + f.b2 * r1;
            Float4 o0 = (in0 - f.a2 * y2) - f.a1 * y1;
            Float4 o1 = (in1 - f.a2 * y1) - f.a1 * o0;
            Float4 o2 = (in2 - f.a2 * o0) - f.a1 * o1;
            Float4 o3 = (in3 - f.a2 * o1) - f.a1 * o2;
            x2 = r2;
            x1 = r3;
            y2 = o2;
            y1 = o3;
            storeSamples (signals, i, o0, o1, o2, o3);
        }
        f.x1 = x1;
        f.x2 = x2;
        f.y1 = y1;
        f.y2 = y2;
        return i;
    }

    // The same loop in the AVX encoding, whose three-operand instructions need no register copies:
    // the loop is bound by its instruction count, not by its recursion.
    KOVRIN_WIDE int runWholeGroupsEncodedForAvx (LaneFilter& f, float* const* signals, int i, int length)
    {
        return runWholeGroups (f, signals, i, length);
    }
}

VectorStatus vectorBiquadLanesStart (VectorBiquadLanes& lanes, int lane, VectorBiquadState* state)
{
    if (state == nullptr)
        return vectorNullPointer;
    if (state->kind != biquadStateKind || state->stageCount != 1 || lane < 0 || lane > 3)
        return vectorContextMismatch;

    for (int j = 0; j < 5; ++j)
        lanes.taps[j][lane] = state->taps[j];
    lanes.memory[0][lane] = state->delay[0];
    lanes.memory[1][lane] = state->delay[1];
    lanes.states[lane] = state;
    lanes.started[lane] = true;
    return vectorOk;
}

VectorStatus vectorBiquadLanesRun (VectorBiquadLanes& lanes, float* const* signals, int length)
{
    if (signals == nullptr)
        return vectorNullPointer;
    if (badLength (length))
        return vectorBadSize;

    bool running[4];
    int startedMask = 0;
    for (int k = 0; k < 4; ++k)
    {
        running[k] = signals[k] != nullptr;
        if (running[k] && lanes.started[k])
            startedMask |= 1 << k;
    }
    if (startedMask != 0 && length < 3)
        return vectorBadSize;

    auto row = [] (const float* values) { return Float4::load (values); };
    const Float4 b0 = row (lanes.taps[0]), b1 = row (lanes.taps[1]), b2 = row (lanes.taps[2]);
    const Float4 a1 = row (lanes.taps[3]), a2 = row (lanes.taps[4]);
    Float4 x1 = row (lanes.history[0]), x2 = row (lanes.history[1]), y1 = row (lanes.history[2]), y2 = row (lanes.history[3]);

    // The same arithmetic, in the same order, as the one-call sections above: direct form I after
    // a lane's first two samples, which come from its transposed direct form II memory.
    auto step = [&] (Float4 x) { return directFormStep (x, b0, b1, b2, a1, a2, x1, x2, y1, y2); };
    auto gather = [&] (int i) {
        float v[4] = {};
        for (int k = 0; k < 4; ++k)
            if (running[k])
                v[k] = signals[k][i];
        return Float4 (v[0], v[1], v[2], v[3]);
    };
    auto scatter = [&] (int i, Float4 y) {
        for (int k = 0; k < 4; ++k)
            if (running[k])
                signals[k][i] = y[k];
    };
    const Float4 zero;

    // Lanes that do not run keep their history.
    const Float4 keep = Float4::fromBits (running[0] ? 0 : -1, running[1] ? 0 : -1, running[2] ? 0 : -1, running[3] ? 0 : -1);
    const Float4 kept[4] = { x1, x2, y1, y2 };

    const bool allRunning = running[0] && running[1] && running[2] && running[3];
    int i = 0;
    if (startedMask != 0)
    {
        const Float4 fresh = Float4::fromBits ((startedMask & 1) ? -1 : 0, (startedMask & 2) ? -1 : 0, (startedMask & 4) ? -1 : 0,
                                               (startedMask & 8) ? -1 : 0);
        const Float4 z1 = row (lanes.memory[0]), z2 = row (lanes.memory[1]);
        auto firstTwo = [&] (Float4 first, Float4 second, Float4& firstOut, Float4& secondOut) {
            const Float4 firstFromMemory = b0 * first + z1;
            const Float4 z = b1 * first - a1 * firstFromMemory + z2;
            firstOut = Float4::select (fresh, firstFromMemory, step (first));
            y1 = firstOut;
            const Float4 secondFromMemory = b0 * second + z;
            secondOut = Float4::select (fresh, secondFromMemory, step (second));
            y1 = secondOut;
        };

        if (allRunning && length >= 4)
        {
            // The first group of four samples as the whole groups take theirs, the first two
            // from memory where a lane starts.
            Float4 r0, r1, r2, r3;
            loadSamples (signals, 0, r0, r1, r2, r3);
            Float4 o0, o1;
            firstTwo (r0, r1, o0, o1);
            const Float4 o2 = step (r2);
            const Float4 o3 = step (r3);
            storeSamples (signals, 0, o0, o1, o2, o3);
            i = 4;
        }
        else
        {
            Float4 o0, o1;
            firstTwo (gather (0), gather (1), o0, o1);
            scatter (0, o0);
            scatter (1, o1);
            i = 2;
        }

        for (int k = 0; k < 4; ++k)
            if (running[k])
                lanes.started[k] = false;
    }

    // Whole groups of four samples. Lanes that do not run take part as silent filters (no
    // coefficients, no history) on silence, so that every group takes the same four-lane path;
    // their history comes back below.
    const Float4 silent = keep;
    LaneFilter filter { Float4::select (silent, zero, b0), Float4::select (silent, zero, b1), Float4::select (silent, zero, b2),
                        Float4::select (silent, zero, a1), Float4::select (silent, zero, a2), Float4::select (silent, zero, x1),
                        Float4::select (silent, zero, x2), Float4::select (silent, zero, y1), Float4::select (silent, zero, y2) };
    alignas (16) float silence[64];
    if (! allRunning)
        std::memset (silence, 0, sizeof silence);
    while (i + 4 <= length)
    {
        const int chunk = allRunning ? length - i : std::min (length - i, 64);
        float* const chunkSignals[4] = { running[0] ? signals[0] + i : silence, running[1] ? signals[1] + i : silence,
                                         running[2] ? signals[2] + i : silence, running[3] ? signals[3] + i : silence };
        i += wideVectorsAvailable() ? runWholeGroupsEncodedForAvx (filter, chunkSignals, 0, chunk) : runWholeGroups (filter, chunkSignals, 0, chunk);
    }
    x1 = filter.x1;
    x2 = filter.x2;
    y1 = filter.y1;
    y2 = filter.y2;

    for (; i < length; ++i)
        scatter (i, step (gather (i)));

    x1 = Float4::select (keep, kept[0], x1);
    x2 = Float4::select (keep, kept[1], x2);
    y1 = Float4::select (keep, kept[2], y1);
    y2 = Float4::select (keep, kept[3], y2);
    x1.store (lanes.history[0]);
    x2.store (lanes.history[1]);
    y1.store (lanes.history[2]);
    y2.store (lanes.history[3]);
    return vectorOk;
}

VectorStatus vectorBiquadLanesFinish (VectorBiquadLanes& lanes, int lane)
{
    if (lane < 0 || lane > 3)
        return vectorContextMismatch;
    VectorBiquadState* state = lanes.states[lane];
    if (state == nullptr)
        return vectorNullPointer;

    if (! lanes.started[lane])
    {
        const float b1 = lanes.taps[1][lane], b2 = lanes.taps[2][lane], a1 = lanes.taps[3][lane], a2 = lanes.taps[4][lane];
        const float x1 = lanes.history[0][lane], x2 = lanes.history[1][lane], y1 = lanes.history[2][lane], y2 = lanes.history[3][lane];
        state->delay[0] = b1 * x1 - a1 * y1 + b2 * x2 - a2 * y2;
        state->delay[1] = b2 * x1 - a2 * y1;
    }
    lanes.states[lane] = nullptr;
    lanes.started[lane] = false;
    return vectorOk;
}

float* vectorAllocateFloats (int length)
{
    return reinterpret_cast<float*> (vectorAllocateBytes (length > 0 ? length * static_cast<int> (sizeof (float)) : 0));
}

uint8_t* vectorAllocateBytes (int length)
{
    if (length <= 0)
        return nullptr;

    const size_t bytes = aligned (static_cast<size_t> (length));
    return static_cast<uint8_t*> (std::aligned_alloc (alignment, bytes));
}

void vectorFree (void* memory)
{
    std::free (memory);
}
