#pragma once

#include "engine/dsp/BiquadFilter.h"
#include "engine/dsp/DelayLine.h"

#include <memory>

// The flanger's delay line: the fed-back signal is high-passed at 200 Hz, so no DC builds up in
// the loop, and saturated, so high feedback cannot run away.
class FlangerDelayLine : public DelayLine
{
public:
    FlangerDelayLine();

    void processFeedback (float* buffer, int n, int channel) override;
    // The high pass alone, for callers that saturate in a pass of their own; right may be null
    // for one channel.
    void highPass (float* left, float* right, int n);
    // The high pass's section of a channel for n samples, for callers that run its recursion
    // themselves; null where it cannot run them as one section.
    VectorBiquadState* highPassSection (int channel, int n);

    BiquadFilter feedbackFilter { BiquadFilter::highPass };
    std::unique_ptr<float[]> frequencies; // all 200 Hz
    std::unique_ptr<float[]> resonances;  // all -6 dB

private:
    BiquadFilterParameters highPassParameters() const noexcept;
};
