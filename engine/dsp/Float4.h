#pragma once

#include <cstdint>
#include <cstring>

// Four floats processed lane by lane in one SSE register. Every operation rounds exactly like the
// same operation on each lane alone, so vector and scalar paths give identical results. SSE2 is
// part of every x86-64 processor and every x86-64 compiler (GCC, Clang, MSVC) offers these
// intrinsics; other processors get a plain four-float fallback with the same results.
//
// Comparisons give masks: a lane with all bits set where the comparison holds, all clear where it
// does not (a NaN compares false). select() picks lane by lane through such a mask.

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || defined(__x86_64__)
 #define KOVRIN_FLOAT4_SSE 1
 #include <emmintrin.h>
#else
 #define KOVRIN_FLOAT4_SSE 0
#endif

struct Float4
{
    static constexpr int width = 4;

#if KOVRIN_FLOAT4_SSE
    __m128 v;

    Float4() : v (_mm_setzero_ps()) {}
    explicit Float4 (__m128 value) : v (value) {}
    Float4 (float a, float b, float c, float d) : v (_mm_setr_ps (a, b, c, d)) {}

    static Float4 broadcast (float x) { return Float4 (_mm_set1_ps (x)); }
    static Float4 load (const float* p) { return Float4 (_mm_loadu_ps (p)); }
    void store (float* p) const { _mm_storeu_ps (p, v); }

    float operator[] (int lane) const
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, v);
        return lanes[lane];
    }

    friend Float4 operator+ (Float4 a, Float4 b) { return Float4 (_mm_add_ps (a.v, b.v)); }
    friend Float4 operator- (Float4 a, Float4 b) { return Float4 (_mm_sub_ps (a.v, b.v)); }
    friend Float4 operator* (Float4 a, Float4 b) { return Float4 (_mm_mul_ps (a.v, b.v)); }
    friend Float4 operator/ (Float4 a, Float4 b) { return Float4 (_mm_div_ps (a.v, b.v)); }

    // a < b ? a : b and a > b ? a : b, lane by lane: where either is NaN the result is b.
    static Float4 minimum (Float4 a, Float4 b) { return Float4 (_mm_min_ps (a.v, b.v)); }
    static Float4 maximum (Float4 a, Float4 b) { return Float4 (_mm_max_ps (a.v, b.v)); }

    static Float4 lessThan (Float4 a, Float4 b) { return Float4 (_mm_cmplt_ps (a.v, b.v)); }
    static Float4 lessOrEqual (Float4 a, Float4 b) { return Float4 (_mm_cmple_ps (a.v, b.v)); }
    static Float4 equal (Float4 a, Float4 b) { return Float4 (_mm_cmpeq_ps (a.v, b.v)); }
    // Also set where either is NaN.
    static Float4 notEqual (Float4 a, Float4 b) { return Float4 (_mm_cmpneq_ps (a.v, b.v)); }
    static Float4 greaterThan (Float4 a, Float4 b) { return lessThan (b, a); }
    static Float4 greaterOrEqual (Float4 a, Float4 b) { return lessOrEqual (b, a); }

    static Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse)
    {
        return Float4 (_mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v)));
    }

    // The lanes where the mask is set, zero elsewhere.
    static Float4 keepWhere (Float4 mask, Float4 a) { return Float4 (_mm_and_ps (mask.v, a.v)); }
    static Float4 either (Float4 a, Float4 b) { return Float4 (_mm_or_ps (a.v, b.v)); }
    static Float4 both (Float4 a, Float4 b) { return Float4 (_mm_and_ps (a.v, b.v)); }
    // Whether any lane of a mask is set; the lanes' sign bits as bits 0..3.
    static bool any (Float4 mask) { return _mm_movemask_ps (mask.v) != 0; }
    static int bits (Float4 mask) { return _mm_movemask_ps (mask.v); }

    static Float4 abs (Float4 a) { return Float4 (_mm_and_ps (a.v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)))); }

    // Toward zero, for magnitudes below 2^31.
    Float4 truncated() const { return Float4 (_mm_cvtepi32_ps (_mm_cvttps_epi32 (v))); }

    // Lanes seen as 32-bit integers.
    static Float4 fromBits (int32_t a, int32_t b, int32_t c, int32_t d) { return Float4 (_mm_castsi128_ps (_mm_setr_epi32 (a, b, c, d))); }
    // Each lane's lowest bit moved to its sign position, all other bits clear.
    Float4 lowestBitAsSign() const { return Float4 (_mm_castsi128_ps (_mm_slli_epi32 (_mm_castps_si128 (v), 31))); }
    static Float4 flipBits (Float4 a, Float4 b) { return Float4 (_mm_xor_ps (a.v, b.v)); }
    // (bits of a - bits of b + add) << 23, lane by lane in integers.
    static Float4 shiftedExponent (Float4 a, Float4 b, int32_t add)
    {
        const __m128i difference = _mm_sub_epi32 (_mm_castps_si128 (a.v), _mm_castps_si128 (b.v));
        return Float4 (_mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (difference, _mm_set1_epi32 (add)), 23)));
    }

    // Rows a..d become columns: lane k of the result j is lane j of row k.
    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d) { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }

    // start + i * step for i = first .. first + 3, each computed in double precision and rounded
    // to a float.
    static Float4 doubleRamp (double start, double step, int first)
    {
        const __m128d starts = _mm_set1_pd (start), steps = _mm_set1_pd (step);
        const __m128d low = _mm_add_pd (starts, _mm_mul_pd (_mm_set_pd (first + 1, first), steps));
        const __m128d high = _mm_add_pd (starts, _mm_mul_pd (_mm_set_pd (first + 3, first + 2), steps));
        return Float4 (_mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high)));
    }

    // (a0 b0 a1 b1), (a2 b2 a3 b3), (a2 a3 a2 a3), (a0 a1 b0 b1), (a0 a2 b0 b2), (a1 a3 b1 b3).
    static Float4 interleaveLow (Float4 a, Float4 b) { return Float4 (_mm_unpacklo_ps (a.v, b.v)); }
    static Float4 interleaveHigh (Float4 a, Float4 b) { return Float4 (_mm_unpackhi_ps (a.v, b.v)); }
    static Float4 highHalf (Float4 a) { return Float4 (_mm_movehl_ps (a.v, a.v)); }
    static Float4 lowHalves (Float4 a, Float4 b) { return Float4 (_mm_movelh_ps (a.v, b.v)); }
    static Float4 evenLanes (Float4 a, Float4 b) { return Float4 (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0))); }
    static Float4 oddLanes (Float4 a, Float4 b) { return Float4 (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1))); }
    // Four consecutive values one and two places back: (p3 c0 c1 c2) and (p2 p3 c0 c1) of the
    // previous four p and the current four c.
    static Float4 oneBack (Float4 previous, Float4 current) { return Float4 (_mm_shuffle_ps (twoBack (previous, current).v, current.v, _MM_SHUFFLE (2, 1, 2, 1))); }
    static Float4 twoBack (Float4 previous, Float4 current) { return Float4 (_mm_shuffle_ps (previous.v, current.v, _MM_SHUFFLE (1, 0, 3, 2))); }
#else
    float v[4];

    Float4() : v { 0.0f, 0.0f, 0.0f, 0.0f } {}
    Float4 (float a, float b, float c, float d) : v { a, b, c, d } {}

    static Float4 broadcast (float x) { return Float4 (x, x, x, x); }
    static Float4 load (const float* p) { return Float4 (p[0], p[1], p[2], p[3]); }
    void store (float* p) const { for (int k = 0; k < 4; ++k) p[k] = v[k]; }
    float operator[] (int lane) const { return v[lane]; }

    template <typename Operation>
    static Float4 lanes (Float4 a, Float4 b, Operation operation)
    {
        return Float4 (operation (a.v[0], b.v[0]), operation (a.v[1], b.v[1]), operation (a.v[2], b.v[2]), operation (a.v[3], b.v[3]));
    }

    static uint32_t bits (float x) { uint32_t b; std::memcpy (&b, &x, sizeof b); return b; }
    static float fromBits (uint32_t b) { float x; std::memcpy (&x, &b, sizeof x); return x; }
    static float maskOf (bool condition) { return fromBits (condition ? 0xffffffffu : 0u); }

    friend Float4 operator+ (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return x / y; }); }

    static Float4 minimum (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return x < y ? x : y; }); }
    static Float4 maximum (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return x > y ? x : y; }); }

    static Float4 lessThan (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return maskOf (x < y); }); }
    static Float4 lessOrEqual (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return maskOf (x <= y); }); }
    static Float4 equal (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return maskOf (x == y); }); }
    static Float4 notEqual (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return maskOf (x != y); }); }
    static Float4 greaterThan (Float4 a, Float4 b) { return lessThan (b, a); }
    static Float4 greaterOrEqual (Float4 a, Float4 b) { return lessOrEqual (b, a); }

    static Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse)
    {
        Float4 r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = fromBits ((bits (mask.v[k]) & bits (ifTrue.v[k])) | (~bits (mask.v[k]) & bits (ifFalse.v[k])));
        return r;
    }

    static Float4 keepWhere (Float4 mask, Float4 a) { return lanes (mask, a, [] (float m, float x) { return fromBits (bits (m) & bits (x)); }); }
    static Float4 either (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return fromBits (bits (x) | bits (y)); }); }
    static Float4 both (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return fromBits (bits (x) & bits (y)); }); }
    static bool any (Float4 mask) { return (bits (mask.v[0]) | bits (mask.v[1]) | bits (mask.v[2]) | bits (mask.v[3])) != 0; }
    static int bits (Float4 mask)
    {
        int result = 0;
        for (int k = 0; k < 4; ++k)
            result |= static_cast<int> (bits (mask.v[k]) >> 31) << k;
        return result;
    }

    static Float4 abs (Float4 a) { return lanes (a, a, [] (float x, float) { return fromBits (bits (x) & 0x7fffffffu); }); }

    Float4 truncated() const { return lanes (*this, *this, [] (float x, float) { return static_cast<float> (static_cast<int32_t> (x)); }); }

    static Float4 fromBits (int32_t a, int32_t b, int32_t c, int32_t d)
    {
        return Float4 (fromBits (static_cast<uint32_t> (a)), fromBits (static_cast<uint32_t> (b)), fromBits (static_cast<uint32_t> (c)),
                       fromBits (static_cast<uint32_t> (d)));
    }
    Float4 lowestBitAsSign() const { return lanes (*this, *this, [] (float x, float) { return fromBits ((bits (x) & 1u) << 31); }); }
    static Float4 flipBits (Float4 a, Float4 b) { return lanes (a, b, [] (float x, float y) { return fromBits (bits (x) ^ bits (y)); }); }
    static Float4 shiftedExponent (Float4 a, Float4 b, int32_t add)
    {
        return lanes (a, b, [add] (float x, float y) { return fromBits ((bits (x) - bits (y) + static_cast<uint32_t> (add)) << 23); });
    }

    static Float4 doubleRamp (double start, double step, int first)
    {
        Float4 r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = static_cast<float> (start + (first + k) * step);
        return r;
    }

    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d)
    {
        const Float4 rows[4] = { a, b, c, d };
        a = Float4 (rows[0].v[0], rows[1].v[0], rows[2].v[0], rows[3].v[0]);
        b = Float4 (rows[0].v[1], rows[1].v[1], rows[2].v[1], rows[3].v[1]);
        c = Float4 (rows[0].v[2], rows[1].v[2], rows[2].v[2], rows[3].v[2]);
        d = Float4 (rows[0].v[3], rows[1].v[3], rows[2].v[3], rows[3].v[3]);
    }

    static Float4 interleaveLow (Float4 a, Float4 b) { return Float4 (a.v[0], b.v[0], a.v[1], b.v[1]); }
    static Float4 interleaveHigh (Float4 a, Float4 b) { return Float4 (a.v[2], b.v[2], a.v[3], b.v[3]); }
    static Float4 highHalf (Float4 a) { return Float4 (a.v[2], a.v[3], a.v[2], a.v[3]); }
    static Float4 lowHalves (Float4 a, Float4 b) { return Float4 (a.v[0], a.v[1], b.v[0], b.v[1]); }
    static Float4 evenLanes (Float4 a, Float4 b) { return Float4 (a.v[0], a.v[2], b.v[0], b.v[2]); }
    static Float4 oddLanes (Float4 a, Float4 b) { return Float4 (a.v[1], a.v[3], b.v[1], b.v[3]); }
    static Float4 oneBack (Float4 previous, Float4 current) { return Float4 (previous.v[3], current.v[0], current.v[1], current.v[2]); }
    static Float4 twoBack (Float4 previous, Float4 current) { return Float4 (previous.v[2], previous.v[3], current.v[0], current.v[1]); }
#endif

    // 0, 1, 2, 3.
    static Float4 ramp() { return Float4 (0.0f, 1.0f, 2.0f, 3.0f); }

    // The first count lanes from p (count 0..4), the others zero; and the way back. loadFirst and
    // storeFirst take the whole four when count is 4.
    static Float4 loadFirst (const float* p, int count) { return count == 4 ? load (p) : loadPartial (p, count); }
    void storeFirst (float* p, int count) const
    {
        if (count == 4)
            store (p);
        else
            storePartial (p, count);
    }

    static Float4 loadPartial (const float* p, int count)
    {
        float lanes[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        std::memcpy (lanes, p, sizeof (float) * static_cast<size_t> (count));
        return load (lanes);
    }
    void storePartial (float* p, int count) const
    {
        float lanes[4];
        store (lanes);
        std::memcpy (p, lanes, sizeof (float) * static_cast<size_t> (count));
    }

    // x held within [low, high], lane by lane; a NaN passes.
    static Float4 limit (Float4 x, Float4 low, Float4 high)
    {
        return select (greaterThan (low, x), low, select (lessThan (high, x), high, x));
    }

    // Calls group (i, count) for i = 0, 4, 8, ... below n; count is 4 but for the last group.
    // The whole groups pass the 4 as a constant, so loadFirst and storeFirst take no branch there.
    template <typename Group>
    static void forEachFour (int n, Group&& group)
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
            group (i, 4);
        if (i < n)
            group (i, n - i);
    }

    friend Float4 operator+ (Float4 a, float b) { return a + broadcast (b); }
    friend Float4 operator- (Float4 a, float b) { return a - broadcast (b); }
    friend Float4 operator* (float a, Float4 b) { return broadcast (a) * b; }
    friend Float4 operator* (Float4 a, float b) { return a * broadcast (b); }
};
