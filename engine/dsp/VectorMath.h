#pragma once

#include "Float4.h"
#include "Float8.h"

#include <limits>

// The vector layer's approximations, four lanes at a time (sin, tanh and fraction also eight), for use inside
// fused loops. The array operations of VectorOps and VectorFunctions run these same functions, so a
// value computed in a fused loop is bit for bit the value the array operation gives.
namespace VectorMath
{
    // Adding and subtracting 1.5 * 2^23 rounds to the nearest integer (for |x| < 2^22) without a
    // conversion; the integer's low bits stay readable in the sum.
    constexpr float roundingShift = 12582912.0f;

    // e^x: x = n ln2 + r with |r| <= ln2 / 2, e^r by its Taylor series to r^7, 2^n from the exponent
    // bits. Relative error below 2.5e-7 over the whole float range; exactly 1 at 0.
    inline Float4 exp (Float4 x)
    {
        const Float4 highest = Float4::broadcast (88.3762626647949f); // e^x above this overflows
        const Float4 lowest = Float4::broadcast (-87.3365478515625f); // e^x below this is not a normal float
        Float4 xc = Float4::minimum (x, highest);
        xc = Float4::maximum (xc, lowest);

        const Float4 shift = Float4::broadcast (roundingShift);
        const Float4 shifted = xc * 1.44269504088896341f + shift;
        const Float4 n = shifted - shift;
        const Float4 r = (xc - n * 0.693359375f) - n * -2.12194440e-4f;

        Float4 p = Float4::broadcast (1.0f / 5040.0f);
        p = p * r + 1.0f / 720.0f;
        p = p * r + 1.0f / 120.0f;
        p = p * r + 1.0f / 24.0f;
        p = p * r + 1.0f / 6.0f;
        p = p * r + 0.5f;
        p = p * r + 1.0f;
        p = p * r + 1.0f;

        Float4 result = p * Float4::shiftedExponent (shifted, shift, 127);
        result = Float4::select (Float4::greaterThan (x, highest), Float4::broadcast (std::numeric_limits<float>::infinity()), result);
        result = Float4::select (Float4::lessThan (x, lowest), Float4(), result);
        return Float4::select (Float4::equal (x, x), result, x);
    }

    // sin x: x = k pi + r with |r| <= pi / 2 (pi in three parts), sin r by its odd Taylor series
    // to r^13, the sign from k's parity. Absolute error below 2e-7 for |x| up to 1000.
    // Generic over the vector width (Float4, Float8), with the same operations in the same order.
    template <typename V>
    KOVRIN_INLINE_ALWAYS V sin (V x)
    {
        const V shift = V::broadcast (roundingShift);
        const V shifted = x * 0.318309886183790672f + shift;
        const V k = shifted - shift;
        V r = x - k * 3.140625f;
        r = r - k * 9.67502593994140625e-4f;
        r = r - k * 1.509957990978376432e-7f;

        const V r2 = r * r;
        V p = V::broadcast (1.0f / 6227020800.0f);
        p = p * r2 - 1.0f / 39916800.0f;
        p = p * r2 + 1.0f / 362880.0f;
        p = p * r2 - 1.0f / 5040.0f;
        p = p * r2 + 1.0f / 120.0f;
        p = p * r2 - 1.0f / 6.0f;
        const V s = r + r * r2 * p;

        return V::flipBits (s, shifted.lowestBitAsSign());
    }

    // tanh x as an odd rational function of x, saturating beyond |x| = 7.9. Absolute error below
    // 1e-6, |tanh x| <= |x| for small x (so a saturating feedback loop keeps decaying), exact 0 at 0.
    template <typename V>
    KOVRIN_INLINE_ALWAYS V tanh (V x)
    {
        // Below this size tanh x equals x in single precision; a NaN passes as it is. Such lanes
        // run the rational on 0, so tiny values never make subnormal intermediate results (slow
        // where denormals are not flushed).
        const V passes = V::either (V::lessThan (V::abs (x), V::broadcast (0.0004f)), V::notEqual (x, x));
        const V limit = V::broadcast (7.90531110763549805f);
        V xc = V::minimum (x, limit);
        xc = V::maximum (xc, V() - limit);
        xc = V::select (passes, V(), xc);
        const V x2 = xc * xc;

        V p = V::broadcast (-2.76076847742355e-16f);
        p = p * x2 + 2.00018790482477e-13f;
        p = p * x2 - 8.60467152213735e-11f;
        p = p * x2 + 5.12229709037114e-08f;
        p = p * x2 + 1.48572235717979e-05f;
        p = p * x2 + 6.37261928875436e-04f;
        p = p * x2 + 4.89352455891786e-03f;
        p = p * xc;

        V q = V::broadcast (1.19825839466702e-06f);
        q = q * x2 + 1.18534705686654e-04f;
        q = q * x2 + 2.26843463243900e-03f;
        q = q * x2 + 4.89352518554385e-03f;

        return V::select (passes, x, p / q);
    }

    // x - floor (x), in [0, 1). Magnitudes of 2^23 and more are whole numbers already and give 0,
    // as does a NaN.
    template <typename V>
    KOVRIN_INLINE_ALWAYS V fraction (V x)
    {
        const V xs = V::keepWhere (V::lessThan (V::abs (x), V::broadcast (8388608.0f)), x);
        V whole = xs.truncated();
        whole = whole - V::keepWhere (V::greaterThan (whole, xs), V::broadcast (1.0f));
        const V f = xs - whole;
        // A tiny negative value leaves 1.0 after rounding; keep the result below 1.
        return V::keepWhere (V::lessThan (f, V::broadcast (1.0f)), f);
    }
}
