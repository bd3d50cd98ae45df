#pragma once

#include <cstdint>

// Linear glide of one continuous parameter, turned into per-sample values once per block.
// Only one thread touches a smoother at a time: the kernel's audio thread once processing has
// started, the set-up thread before that (see DSPKernel for the hand-over from other threads).
class ParameterSmoother
{
public:
    static constexpr int bufferLength = 4096;

    // Starts a glide from the value reached so far to v over rampLength samples (0 jumps).
    void setTarget (float v, uint64_t rampLength, bool integer);

    // Writes this block's n values into buffer; returns without work when a constant for
    // the same length is already there.
    void fill (int n);

    // Whether fill (n) would find the constant for this block length already written.
    bool holdsConstant (int n) const noexcept { return remaining == 0 && constantFilled && constantLength == static_cast<uint64_t> (n); }

    // Puts the value at the target of its glide at once.
    void snap();

    float currentValue() const noexcept { return static_cast<float> (remaining) * step + target; }

    float requestedValue = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    uint64_t remaining = 0;
    bool constantFilled = false;
    uint64_t constantLength = 0;
    alignas (64) float buffer[bufferLength];
};
