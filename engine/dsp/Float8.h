#pragma once

#include "Float4.h"

#include <atomic>

// Eight floats processed lane by lane in one AVX register, for the hottest loops on processors
// that have AVX2 (nearly every x86-64 processor since 2013). Every operation rounds exactly like
// Float4's and like the same operation on each lane alone, so a loop gives the same result bit for
// bit with either width; there are no fused multiply-adds. Code that uses Float8 runs only behind
// wideVectorsAvailable(), inside functions marked KOVRIN_WIDE: GCC and Clang compile just those
// for AVX2, and MSVC emits AVX instructions for the intrinsics wherever they are.

#if KOVRIN_FLOAT4_SSE
 #define KOVRIN_FLOAT8 1
 #include <immintrin.h>
 #if defined(__GNUC__) || defined(__clang__)
  #define KOVRIN_WIDE __attribute__ ((target ("avx2")))
 #else
  #define KOVRIN_WIDE
 #endif
#else
 #define KOVRIN_FLOAT8 0
 #define KOVRIN_WIDE
#endif

// For the generic loop bodies and approximations, which must be inlined into the KOVRIN_WIDE
// function that runs them to be compiled for its wider vectors.
// KOVRIN_NOINLINE keeps a cold path of a hot function out of it: inlined, its code would change
// how the hot function uses its registers.
#if defined(__GNUC__) || defined(__clang__)
 #define KOVRIN_INLINE_ALWAYS __attribute__ ((always_inline)) inline
 #define KOVRIN_INLINE_LAMBDA __attribute__ ((always_inline))
 #define KOVRIN_NOINLINE __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define KOVRIN_INLINE_ALWAYS __forceinline
 #define KOVRIN_INLINE_LAMBDA [[msvc::forceinline]]
 #define KOVRIN_NOINLINE __declspec (noinline)
#else
 #define KOVRIN_INLINE_ALWAYS inline
 #define KOVRIN_INLINE_LAMBDA
 #define KOVRIN_NOINLINE
#endif

// Whether this processor runs Float8 code and the wide paths are allowed. The processor is asked
// once at load; tests turn the wide paths off to compare them with the four-wide ones.
namespace WideVectorsDetail
{
    extern std::atomic<bool> enabled;
}
inline bool wideVectorsAvailable() noexcept
{
    return WideVectorsDetail::enabled.load (std::memory_order_relaxed);
}
void allowWideVectors (bool allowed) noexcept;

#if KOVRIN_FLOAT8
struct Float8
{
    __m256 v;

    static constexpr int width = 8;

    KOVRIN_WIDE Float8() : v (_mm256_setzero_ps()) {}
    KOVRIN_WIDE explicit Float8 (__m256 value) : v (value) {}

    KOVRIN_WIDE static Float8 broadcast (float x) { return Float8 (_mm256_set1_ps (x)); }
    // 0, 1, ..., 7.
    KOVRIN_WIDE static Float8 ramp() { return Float8 (_mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f)); }
    KOVRIN_WIDE static Float8 load (const float* p) { return Float8 (_mm256_loadu_ps (p)); }
    KOVRIN_WIDE void store (float* p) const { _mm256_storeu_ps (p, v); }
    // As Float4's, for loop bodies written for both widths: forEachGroup passes a Float8 group a
    // count of 8 only.
    KOVRIN_WIDE static Float8 loadFirst (const float* p, int) { return load (p); }
    KOVRIN_WIDE void storeFirst (float* p, int) const { store (p); }

    KOVRIN_WIDE float operator[] (int lane) const
    {
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, v);
        return lanes[lane];
    }

    KOVRIN_WIDE friend Float8 operator+ (Float8 a, Float8 b) { return Float8 (_mm256_add_ps (a.v, b.v)); }
    KOVRIN_WIDE friend Float8 operator- (Float8 a, Float8 b) { return Float8 (_mm256_sub_ps (a.v, b.v)); }
    KOVRIN_WIDE friend Float8 operator* (Float8 a, Float8 b) { return Float8 (_mm256_mul_ps (a.v, b.v)); }
    KOVRIN_WIDE friend Float8 operator/ (Float8 a, Float8 b) { return Float8 (_mm256_div_ps (a.v, b.v)); }
    KOVRIN_WIDE friend Float8 operator+ (Float8 a, float b) { return a + broadcast (b); }
    KOVRIN_WIDE friend Float8 operator- (Float8 a, float b) { return a - broadcast (b); }
    KOVRIN_WIDE friend Float8 operator* (Float8 a, float b) { return a * broadcast (b); }
    KOVRIN_WIDE friend Float8 operator* (float a, Float8 b) { return broadcast (a) * b; }

    // As Float4's: where either is NaN the result is b.
    KOVRIN_WIDE static Float8 minimum (Float8 a, Float8 b) { return Float8 (_mm256_min_ps (a.v, b.v)); }
    KOVRIN_WIDE static Float8 maximum (Float8 a, Float8 b) { return Float8 (_mm256_max_ps (a.v, b.v)); }

    KOVRIN_WIDE static Float8 lessThan (Float8 a, Float8 b) { return Float8 (_mm256_cmp_ps (a.v, b.v, _CMP_LT_OS)); }
    KOVRIN_WIDE static Float8 lessOrEqual (Float8 a, Float8 b) { return Float8 (_mm256_cmp_ps (a.v, b.v, _CMP_LE_OS)); }
    KOVRIN_WIDE static Float8 equal (Float8 a, Float8 b) { return Float8 (_mm256_cmp_ps (a.v, b.v, _CMP_EQ_OQ)); }
    KOVRIN_WIDE static Float8 notEqual (Float8 a, Float8 b) { return Float8 (_mm256_cmp_ps (a.v, b.v, _CMP_NEQ_UQ)); }
    KOVRIN_WIDE static Float8 greaterThan (Float8 a, Float8 b) { return lessThan (b, a); }
    KOVRIN_WIDE static Float8 greaterOrEqual (Float8 a, Float8 b) { return lessOrEqual (b, a); }

    KOVRIN_WIDE static Float8 select (Float8 mask, Float8 ifTrue, Float8 ifFalse)
    {
        return Float8 (_mm256_or_ps (_mm256_and_ps (mask.v, ifTrue.v), _mm256_andnot_ps (mask.v, ifFalse.v)));
    }
    KOVRIN_WIDE static Float8 keepWhere (Float8 mask, Float8 a) { return Float8 (_mm256_and_ps (mask.v, a.v)); }
    KOVRIN_WIDE static Float8 either (Float8 a, Float8 b) { return Float8 (_mm256_or_ps (a.v, b.v)); }
    // Whether any lane of a mask is set.
    KOVRIN_WIDE static bool any (Float8 mask) { return _mm256_movemask_ps (mask.v) != 0; }
    KOVRIN_WIDE static Float8 abs (Float8 a) { return Float8 (_mm256_and_ps (a.v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)))); }

    // x held within [low, high], lane by lane; a NaN passes.
    KOVRIN_WIDE static Float8 limit (Float8 x, Float8 low, Float8 high)
    {
        return select (greaterThan (low, x), low, select (lessThan (high, x), high, x));
    }

    KOVRIN_WIDE Float8 truncated() const { return Float8 (_mm256_cvtepi32_ps (_mm256_cvttps_epi32 (v))); }
    KOVRIN_WIDE Float8 lowestBitAsSign() const { return Float8 (_mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_castps_si256 (v), 31))); }
    KOVRIN_WIDE static Float8 flipBits (Float8 a, Float8 b) { return Float8 (_mm256_xor_ps (a.v, b.v)); }
};
#endif

// Names a vector type for a loop body written for both widths, without passing a register.
template <typename Vector>
struct VectorType
{
    using type = Vector;
};

#if KOVRIN_FLOAT8
namespace WideLoops
{
    template <typename Body>
    KOVRIN_WIDE int forEachEight (int n, const Body& body)
    {
        // The loop runs a copy of its own: a vector store may alias anything that can be reached
        // from outside, so values the body captured would be read again after every group.
        const Body local = body;
        int i = 0;
        for (; i + 8 <= n; i += 8)
            local (VectorType<Float8>(), i, 8);
        return i;
    }
}
#endif

// Calls body (VectorType<V>(), i, count) over 0 .. n - 1 in order: whole groups of eight (Float8)
// where the processor runs them, then groups of four (Float4), the last with count = what is left.
// The body is a generic lambda marked KOVRIN_INLINE_LAMBDA, so that its eight-wide form is
// compiled into the AVX2 loop; so must be any lambda it calls with a vector, or the vector crosses
// a call between code compiled for AVX2 and code that is not. A body that captures by value what it
// reads keeps those values in registers (captured references and members are read again after
// every store).
template <typename Body>
void forEachGroup (int n, Body&& body)
{
    int i = 0;
#if KOVRIN_FLOAT8
    if (wideVectorsAvailable())
        i = WideLoops::forEachEight (n, body);
#endif
    for (; i + 4 <= n; i += 4)
        body (VectorType<Float4>(), i, 4);
    if (i < n)
        body (VectorType<Float4>(), i, n - i);
}
