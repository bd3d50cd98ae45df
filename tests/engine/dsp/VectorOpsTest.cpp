#include "engine/dsp/VectorOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    // Evenly spaced values from low to high, ends included; sweep (-1, 1, 3) gives -1, 0, 1. The
    // divisor is count - 1, so count must be at least 2.
    std::vector<float> sweep (float low, float high, size_t count)
    {
        std::vector<float> v (count);
        for (size_t i = 0; i < count; ++i)
            v[i] = low + (high - low) * static_cast<float> (i) / static_cast<float> (count - 1);
        return v;
    }

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
}

// One parameterized case: the function under test, its double reference, the input range and the
// bounds it must keep.
struct TranscendentalCase
{
    const char* name;
    // Reads count inputs, writes count outputs and returns a status.
    VectorStatus (*function) (const float*, float*, int);
    double (*reference) (double);
    float low, high;
    double absoluteBound; // error bound: absolute ...
    double relativeBound; // ... or relative to the reference, whichever is larger
};

// Each instantiated value below becomes one run of the test.
class VectorTranscendental : public ::testing::TestWithParam<TranscendentalCase> {};

TEST_P (VectorTranscendental, Stays_within_its_error_bound)
{
    const auto& p = GetParam();
    // 200001 points; over the exp range of -87 to 88 that is a step of 175 / 200000 = 0.000875.
    const auto x = sweep (p.low, p.high, 200001);
    std::vector<float> y (x.size());
    // Values are only examined once the call has reported vectorOk.
    ASSERT_EQ (p.function (x.data(), y.data(), static_cast<int> (x.size())), vectorOk);
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double expected = p.reference (x[i]);
        // The float result is widened to double, so the error is measured without float rounding.
        const double error = std::fabs (y[i] - expected);
        // With one bound zero the other alone applies: sin keeps 3e-7 everywhere, while for exp at
        // x = 10 (about 22026) the allowance is 3e-7 × 22026, about 0.0066.
        const double allowed = std::max (p.absoluteBound, p.relativeBound * std::fabs (expected));
        worst = std::max (worst, error / allowed);
        // Stops at the first failing input and reports it.
        ASSERT_LE (error, allowed) << p.name << " at " << x[i];
    }
}

// The exp range keeps e^x a normal float, as e^88 is about 1.65e38 and e^-87 about 1.6e-38. "tanh
// small" uses a relative bound because near zero an absolute 1e-6 would be 1e-4 of a value like
// 0.01.
INSTANTIATE_TEST_SUITE_P (Functions, VectorTranscendental, ::testing::Values (
    TranscendentalCase { "exp", vectorExp, [] (double a) { return std::exp (a); }, -87.0f, 88.0f, 0.0, 3.0e-7 },
    TranscendentalCase { "exp near 0", vectorExp, [] (double a) { return std::exp (a); }, -1.0f, 1.0f, 0.0, 2.5e-7 },
    TranscendentalCase { "sin", vectorSin, [] (double a) { return std::sin (a); }, -20.0f, 20.0f, 3.0e-7, 0.0 },
    TranscendentalCase { "sin lfo range", vectorSin, [] (double a) { return std::sin (a); }, -1.6f, 6.3f, 2.0e-7, 0.0 },
    TranscendentalCase { "tanh", vectorTanh, [] (double a) { return std::tanh (a); }, -12.0f, 12.0f, 1.0e-6, 0.0 },
    TranscendentalCase { "tanh small", vectorTanh, [] (double a) { return std::tanh (a); }, -0.01f, 0.01f, 0.0, 2.0e-6 }));

TEST (VectorOps, Special_values_of_the_transcendental_functions)
{
    // Indices: 0 zero, 1 negative zero, 2 NaN, 3 and 4 infinities, 5 and 6 plus and minus 100, 7 a
    // tiny value.
    const std::vector<float> x { 0.0f, -0.0f, notANumber, inf, -inf, 100.0f, -100.0f, 1.0e-30f };
    std::vector<float> e (x.size()), s (x.size()), t (x.size());
    vectorExp (x.data(), e.data(), static_cast<int> (x.size()));
    vectorSin (x.data(), s.data(), static_cast<int> (x.size()));
    vectorTanh (x.data(), t.data(), static_cast<int> (x.size()));

    // exp(100) must overflow to infinity; exp(-100), about 3.7e-44, must come out as exactly 0
    // even though a float subnormal could hold it.
    EXPECT_EQ (e[0], 1.0f);
    EXPECT_TRUE (std::isnan (e[2]));
    EXPECT_EQ (e[3], inf);
    EXPECT_EQ (e[4], 0.0f);
    EXPECT_EQ (e[5], inf);
    EXPECT_EQ (e[6], 0.0f);

    EXPECT_EQ (s[0], 0.0f);
    EXPECT_TRUE (std::isnan (s[2]));
    // The sine of infinity has no value, so NaN is required.
    EXPECT_TRUE (std::isnan (s[3]));

    EXPECT_EQ (t[0], 0.0f);
    EXPECT_TRUE (std::isnan (t[2]));
    EXPECT_EQ (t[3], 1.0f);
    EXPECT_EQ (t[4], -1.0f);
    // tanh x is about x - x³/3, and at 1e-30 the cube is far below float precision, so the input
    // must come back unchanged.
    EXPECT_EQ (t[7], 1.0e-30f);
}

TEST (VectorOps, Tanh_never_grows_a_small_value)
{
    // A feedback loop through tanh must keep decaying: |tanh x| <= |x| everywhere.
    const auto x = sweep (-2.0f, 2.0f, 100001);
    std::vector<float> y (x.size());
    vectorTanh (x.data(), y.data(), static_cast<int> (x.size()));
    // Equality is allowed, as at zero and for small x where tanh rounds to x.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_LE (std::fabs (y[i]), std::fabs (x[i])) << x[i];
}

TEST (VectorOps, Arithmetic_matches_scalar_loops)
{
    // a runs from -3 to 5 in steps of 0.008 and b from 7 down to -2, giving signs of both kinds.
    const auto a = sweep (-3.0f, 5.0f, 1001);
    const auto b = sweep (7.0f, -2.0f, 1001);
    const int n = static_cast<int> (a.size());
    std::vector<float> out (a.size());

    // Exact equality: each element must round as one scalar float operation would.
    vectorMultiply (a.data(), b.data(), out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ (out[i], a[i] * b[i]);
    vectorAdd (a.data(), b.data(), out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ (out[i], a[i] + b[i]);
    vectorSubtract (a.data(), b.data(), out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ (out[i], b[i] - a[i]); // the second minus the first
    // Multiplying by 0.5 is exact, so a fused and a separate multiply-add round alike and this
    // check holds either way.
    vectorMultiplyConstantAdd (a.data(), 0.5f, 2.0f, out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ (out[i], a[i] * 0.5f + 2.0f);
    // Squaring overwrites its buffer, so out is reloaded from a first.
    out = a;
    vectorSquareInPlace (out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ (out[i], a[i] * a[i]);
    vectorFill (3.5f, out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ (out[i], 3.5f);
    vectorZero (out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ (out[i], 0.0f);
}

TEST (VectorOps, Truncate_goes_toward_zero_and_keeps_large_and_special_values)
{
    // From 2^23 (8388608) upward floats have no fraction bits, so those values, ±1e20 and infinity
    // must come back unchanged; -0.5 truncates to negative zero.
    const std::vector<float> x { 1.7f, -1.7f, 0.5f, -0.5f, 8388608.5f, 1.0e20f, -1.0e20f, inf };
    std::vector<float> y (x.size());
    vectorTruncate (x.data(), y.data(), static_cast<int> (x.size()));
    const std::vector<float> expected { 1.0f, -1.0f, 0.0f, -0.0f, 8388608.5f, 1.0e20f, -1.0e20f, inf };
    EXPECT_EQ (y, expected);
    // NaN is checked on its own, since NaN never compares equal and would fail the vector
    // comparison.
    const float n[] = { notANumber };
    float m[1];
    vectorTruncate (n, m, 1);
    EXPECT_TRUE (std::isnan (m[0]));
}

TEST (VectorOps, Biquad_matches_a_direct_form_reference_across_calls)
{
    // Six taps per stage; the reference uses the first three as feedforward and the last two as
    // feedback, the fourth being 1 here.
    const float taps[12] = { 0.2f, 0.3f, 0.1f, 1.0f, -0.5f, 0.2f,    // stage 1
                             1.0f, -1.8f, 0.9f, 1.0f, -1.6f, 0.7f }; // stage 2
    // Set-up order: ask the size for the stage count, allocate that many bytes, then init the
    // state inside them with null initial memory.
    int size = 0;
    ASSERT_EQ (vectorBiquadStateSize (2, &size), vectorOk);
    auto* buffer = vectorAllocateBytes (size);
    VectorBiquadState* state = nullptr;
    ASSERT_EQ (vectorBiquadInit (&state, taps, 2, nullptr, buffer), vectorOk);

    auto x = sweep (-1.0f, 1.0f, 300);
    // A 1 every seventh sample puts steps into the ramp.
    for (size_t i = 0; i < x.size(); i += 7)
        x[i] = 1.0f;
    auto y = x;
    // The state carries its memory from the first call into the second, so 100 + 200 samples must
    // equal one pass.
    vectorBiquadFilterInPlace (y.data(), 100, state);
    vectorBiquadFilterInPlace (y.data() + 100, 200, state);

    // Direct form I in double precision, stage after stage.
    std::vector<double> ref (x.begin(), x.end());
    // Stage two filters the whole of stage one's output; for these fixed filters that equals
    // cascading them sample by sample.
    for (int s = 0; s < 2; ++s)
    {
        const float* t = taps + 6 * s;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& v : ref)
        {
            const double out = t[0] * v + t[1] * x1 + t[2] * x2 - t[4] * y1 - t[5] * y2;
            x2 = x1; x1 = v; y2 = y1; y1 = out;
            v = out;
        }
    }
    for (size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR (y[i], ref[i], 1.0e-4 * std::max (1.0, std::fabs (ref[i]))) << i;

    // Two stages give four memory values; only the status is checked.
    float delay[4];
    ASSERT_EQ (vectorBiquadGetDelayLine (state, delay), vectorOk);
    vectorFree (buffer);
}

// Four one-stage filters run the way the flanger runs them side by side: two restarted from
// their memory every 64 samples, two running through a whole block in stretches that start a
// stretch ahead of the others. Each must equal its own filter run alone, bit for bit, memory
// included.
TEST (VectorOps, Biquad_lanes_in_stretches_equal_each_filter_alone)
{
    const float taps[4][6] = { { 0.97f, -1.94f, 0.97f, 1.0f, -1.93f, 0.94f }, { 0.9f, -1.7f, 0.85f, 1.0f, -1.6f, 0.7f },
                               { 0.004f, 0.008f, 0.004f, 1.0f, -1.8f, 0.82f }, { 0.2f, 0.3f, 0.1f, 1.0f, -0.5f, 0.2f } };
    // Two memory values per one-stage state, given to every filter at init.
    const float startMemory[2] = { 0.25f, -0.125f };
    constexpr int blockLength = 512, stretch = 64;

    // The state lives inside buffer, so freeing buffer releases both.
    struct Filter
    {
        uint8_t* buffer = nullptr;
        VectorBiquadState* state = nullptr;
    };
    // Builds filter k with startMemory; its statuses go unchecked.
    auto make = [&] (int k) {
        Filter f;
        int size = 0;
        vectorBiquadStateSize (1, &size);
        f.buffer = vectorAllocateBytes (size);
        vectorBiquadInit (&f.state, taps[k], 1, startMemory, f.buffer);
        return f;
    };
    // alone[k] and side[k] start identical, so any later difference comes from the way they are
    // run.
    Filter alone[4], side[4];
    std::vector<float> expected[4], actual[4];
    for (int k = 0; k < 4; ++k)
    {
        alone[k] = make (k);
        side[k] = make (k);
        expected[k] = sweep (-1.0f + 0.1f * static_cast<float> (k), 1.0f, blockLength);
        // The -0.75 steps come every 5, 6, 7 or 8 samples depending on k, so the lanes differ.
        for (size_t i = 0; i < expected[k].size(); i += 5 + static_cast<size_t> (k))
            expected[k][i] = -0.75f;
        actual[k] = expected[k];
    }

    // A second block checks the memory handed over at the end of the first.
    for (int block = 0; block < 2; ++block)
    {
        // Alone: lanes 0 and 1 in calls of one stretch, lanes 2 and 3 in one call per block.
        for (int k = 0; k < 2; ++k)
            for (int offset = 0; offset < blockLength; offset += stretch)
                vectorBiquadFilterInPlace (expected[k].data() + offset, stretch, alone[k].state);
        for (int k = 2; k < 4; ++k)
            vectorBiquadFilterInPlace (expected[k].data(), blockLength, alone[k].state);

        // Side by side: lanes 2 and 3 alone for the first stretch, then each stretch of lanes 0 and
        // 1 beside the next stretch of lanes 2 and 3, the last stretch of lanes 0 and 1 alone.
        VectorBiquadLanes lanes;
        // Null signal pointers mark lanes with nothing to run in that call.
        ASSERT_EQ (vectorBiquadLanesStart (lanes, 2, side[2].state), vectorOk);
        ASSERT_EQ (vectorBiquadLanesStart (lanes, 3, side[3].state), vectorOk);
        float* const first[4] = { nullptr, nullptr, actual[2].data(), actual[3].data() };
        ASSERT_EQ (vectorBiquadLanesRun (lanes, first, stretch), vectorOk);
        // At offset 0, lanes 0 and 1 take samples 0 to 63 while lanes 2 and 3 take 64 to 127; at
        // offset 448 lanes 2 and 3 have already reached 512.
        for (int offset = 0; offset < blockLength; offset += stretch)
        {
            vectorBiquadLanesStart (lanes, 0, side[0].state);
            vectorBiquadLanesStart (lanes, 1, side[1].state);
            const bool last = offset + stretch == blockLength;
            float* const signals[4] = { actual[0].data() + offset, actual[1].data() + offset,
                                        last ? nullptr : actual[2].data() + offset + stretch, last ? nullptr : actual[3].data() + offset + stretch };
            ASSERT_EQ (vectorBiquadLanesRun (lanes, signals, stretch), vectorOk);
            // Finishing writes a lane's memory back into its state, which the next start reads.
            vectorBiquadLanesFinish (lanes, 0);
            vectorBiquadLanesFinish (lanes, 1);
        }
        vectorBiquadLanesFinish (lanes, 2);
        vectorBiquadLanesFinish (lanes, 3);

        for (int k = 0; k < 4; ++k)
        {
            // memcmp demands bit-for-bit equality, signed zeros included.
            ASSERT_EQ (std::memcmp (expected[k].data(), actual[k].data(), sizeof (float) * blockLength), 0) << "block " << block << " lane " << k;
            float memoryAlone[2], memorySide[2];
            vectorBiquadGetDelayLine (alone[k].state, memoryAlone);
            vectorBiquadGetDelayLine (side[k].state, memorySide);
            ASSERT_EQ (std::memcmp (memoryAlone, memorySide, sizeof memoryAlone), 0) << "block " << block << " lane " << k;
        }
    }

    // A lane finished without a run leaves its state's memory as it was; a started lane needs three
    // samples in its first run; only one-stage states start.
    VectorBiquadLanes lanes;
    float before[2], after[2];
    vectorBiquadGetDelayLine (side[0].state, before);
    vectorBiquadLanesStart (lanes, 0, side[0].state);
    float two[2] = { 1.0f, 1.0f };
    float* const shortRun[4] = { two, nullptr, nullptr, nullptr };
    // Two samples are fewer than the three a started lane's first run needs.
    EXPECT_EQ (vectorBiquadLanesRun (lanes, shortRun, 2), vectorBadSize);
    EXPECT_EQ (vectorBiquadLanesFinish (lanes, 0), vectorOk);
    vectorBiquadGetDelayLine (side[0].state, after);
    EXPECT_EQ (std::memcmp (before, after, sizeof before), 0);

    int size = 0;
    vectorBiquadStateSize (2, &size);
    uint8_t* twoStageBuffer = vectorAllocateBytes (size);
    VectorBiquadState* twoStages = nullptr;
    const float twoStageTaps[12] = { 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0 };
    vectorBiquadInit (&twoStages, twoStageTaps, 2, nullptr, twoStageBuffer);
    // A two-stage state is refused, as is lane index 4 with only four lanes.
    EXPECT_EQ (vectorBiquadLanesStart (lanes, 1, twoStages), vectorContextMismatch);
    EXPECT_EQ (vectorBiquadLanesStart (lanes, 4, side[1].state), vectorContextMismatch);
    vectorFree (twoStageBuffer);

    for (int k = 0; k < 4; ++k)
    {
        vectorFree (alone[k].buffer);
        vectorFree (side[k].buffer);
    }
}

TEST (VectorOps, Status_codes_for_bad_arguments)
{
    float a[4] = {}, b[4] = {};
    struct Case
    {
        const char* name;
        std::function<VectorStatus()> call;
        VectorStatus expected;
    };
    int size = 0;
    // The zeroed buffer holds no valid state, which is what "filter foreign state" relies on.
    uint8_t* buffer = vectorAllocateBytes (1024);
    std::memset (buffer, 0, 1024);
    VectorBiquadState* state = nullptr;
    const float taps[6] = { 1, 0, 0, 1, 0, 0 };

    // A zero or negative length gives vectorBadSize, and a null pointer vectorNullPointer.
    const Case cases[] = {
        { "fill null", [&] { return vectorFill (1.0f, nullptr, 4); }, vectorNullPointer },
        { "fill zero length", [&] { return vectorFill (1.0f, a, 0); }, vectorBadSize },
        { "zero negative length", [&] { return vectorZero (a, -1); }, vectorBadSize },
        { "multiply null", [&] { return vectorMultiply (a, nullptr, b, 4); }, vectorNullPointer },
        { "add null destination", [&] { return vectorAdd (a, b, nullptr, 4); }, vectorNullPointer },
        { "subtract zero length", [&] { return vectorSubtract (a, b, b, 0); }, vectorBadSize },
        { "scale null", [&] { return vectorMultiplyConstantAdd (nullptr, 1.0f, 0.0f, b, 4); }, vectorNullPointer },
        { "square zero length", [&] { return vectorSquareInPlace (a, 0); }, vectorBadSize },
        { "exp null", [&] { return vectorExp (nullptr, b, 4); }, vectorNullPointer },
        { "sin zero length", [&] { return vectorSin (a, b, 0); }, vectorBadSize },
        { "tanh null", [&] { return vectorTanh (a, nullptr, 4); }, vectorNullPointer },
        { "truncate zero length", [&] { return vectorTruncate (a, b, 0); }, vectorBadSize },
        { "state size zero stages", [&] { return vectorBiquadStateSize (0, &size); }, vectorBadStageCount },
        { "state size null", [&] { return vectorBiquadStateSize (1, nullptr); }, vectorNullPointer },
        { "init zero stages", [&] { return vectorBiquadInit (&state, taps, 0, nullptr, buffer); }, vectorBadStageCount },
        { "init null buffer", [&] { return vectorBiquadInit (&state, taps, 1, nullptr, nullptr); }, vectorNullPointer },
        { "filter null state", [&] { return vectorBiquadFilterInPlace (a, 4, nullptr); }, vectorNullPointer },
        { "filter foreign state", [&] { return vectorBiquadFilterInPlace (a, 4, reinterpret_cast<VectorBiquadState*> (buffer)); }, vectorContextMismatch },
        { "delay line null", [&] { return vectorBiquadGetDelayLine (nullptr, a); }, vectorNullPointer },
        { "fill ok", [&] { return vectorFill (1.0f, a, 4); }, vectorOk },
    };
    // Each lambda runs only here, in order; the last case confirms valid arguments return
    // vectorOk.
    for (const auto& c : cases)
        EXPECT_EQ (c.call(), c.expected) << c.name;

    // Allocating zero floats returns null; a real allocation must sit on a 64-byte boundary.
    EXPECT_EQ (vectorAllocateFloats (0), nullptr);
    float* aligned = vectorAllocateFloats (3);
    EXPECT_EQ (reinterpret_cast<uintptr_t> (aligned) % 64, 0u);
    vectorFree (aligned);
    vectorFree (buffer);
}
