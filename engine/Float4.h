#pragma once

// Four floats processed lane by lane in one SSE register. Every operation rounds exactly like the
// same operation on each lane alone, so vector and scalar paths give identical results. SSE2 is
// part of every x86-64 processor and every x86-64 compiler (GCC, Clang, MSVC) offers these
// intrinsics; other processors get a plain four-float fallback with the same results.

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || defined(__x86_64__)
 #define KOVRIN_FLOAT4_SSE 1
 #include <emmintrin.h>
#else
 #define KOVRIN_FLOAT4_SSE 0
#endif

struct Float4
{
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

    // Rows a..d become columns: lane k of the result j is lane j of row k.
    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d) { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }
#else
    float v[4];

    Float4() : v { 0.0f, 0.0f, 0.0f, 0.0f } {}
    Float4 (float a, float b, float c, float d) : v { a, b, c, d } {}

    static Float4 broadcast (float x) { return Float4 (x, x, x, x); }
    static Float4 load (const float* p) { return Float4 (p[0], p[1], p[2], p[3]); }
    void store (float* p) const { for (int k = 0; k < 4; ++k) p[k] = v[k]; }
    float operator[] (int lane) const { return v[lane]; }

    friend Float4 operator+ (Float4 a, Float4 b) { return Float4 (a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]); }
    friend Float4 operator- (Float4 a, Float4 b) { return Float4 (a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]); }
    friend Float4 operator* (Float4 a, Float4 b) { return Float4 (a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]); }

    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d)
    {
        const Float4 rows[4] = { a, b, c, d };
        a = Float4 (rows[0].v[0], rows[1].v[0], rows[2].v[0], rows[3].v[0]);
        b = Float4 (rows[0].v[1], rows[1].v[1], rows[2].v[1], rows[3].v[1]);
        c = Float4 (rows[0].v[2], rows[1].v[2], rows[2].v[2], rows[3].v[2]);
        d = Float4 (rows[0].v[3], rows[1].v[3], rows[2].v[3], rows[3].v[3]);
    }
#endif

    friend Float4 operator* (float a, Float4 b) { return broadcast (a) * b; }
    friend Float4 operator* (Float4 a, float b) { return a * broadcast (b); }
};
