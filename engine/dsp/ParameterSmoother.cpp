#include "ParameterSmoother.h"

#include "Float4.h"
#include "Float8.h"

#include <cmath>

void ParameterSmoother::setTarget (float v, uint64_t rampLength, bool integer)
{
    requestedValue = v;

    if (integer)
        v = std::round (v);

    if (rampLength == 0)
    {
        requestedValue = v;
        step = 0.0f;
        remaining = 0;
        constantFilled = false;
    }
    else
    {
        // Start from wherever the parameter stands now, even in the middle of another glide.
        step = (static_cast<float> (remaining) * step + target - v) / static_cast<float> (rampLength);
    }

    target = v;
    remaining = rampLength;
}

void ParameterSmoother::fill (int n)
{
    if (n <= 0)
        return;

    if (remaining > 0)
    {
        const float start = static_cast<float> (remaining) * step + target;
        const float negativeStep = -step;
        const float low = start < target ? start : target;
        const float high = start < target ? target : start;

        // Clamping to the interval stops the glide exactly at the target inside the block. Four
        // or eight samples at a time, each value computed as it would be alone: i x step + start.
        float* values = buffer;
        forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            const V value = (V::ramp() + static_cast<float> (i)) * V::broadcast (negativeStep) + V::broadcast (start);
            V::limit (value, V::broadcast (low), V::broadcast (high)).storeFirst (values + i, count);
        });

        remaining = static_cast<uint64_t> (n) < remaining ? remaining - static_cast<uint64_t> (n) : 0;
        constantFilled = false;
        return;
    }

    if (constantFilled && constantLength == static_cast<uint64_t> (n))
        return;

    for (int i = 0; i < n; ++i)
        buffer[i] = target;

    constantLength = static_cast<uint64_t> (n);
    constantFilled = true;
}

void ParameterSmoother::snap()
{
    // The target, not the requested value: an integer parameter's glide ends on the whole number.
    step = 0.0f;
    remaining = 0;
    constantFilled = false;
}
