/*
 * Runs the delay line's fed-back signal through a high pass whose frequency and resonance buffers
 * hold fixed values for a whole block, then through tanh. The same filter is also offered alone,
 * or as a raw section, for callers that saturate or run the recursion themselves.
 */
#include "FlangerDelayLine.h"

#include "engine/dsp/VectorOps.h"

#include <algorithm>

FlangerDelayLine::FlangerDelayLine()
    : frequencies (new float[processBlockMaxLength]),
      resonances (new float[processBlockMaxLength])
{
    // Filled once for processBlockMaxLength samples, so any n up to that length reads the same
    // frequency and resonance at every sample.
    std::fill (frequencies.get(), frequencies.get() + processBlockMaxLength, 200.0f);
    std::fill (resonances.get(), resonances.get() + processBlockMaxLength, -6.0f);
}

BiquadFilterParameters FlangerDelayLine::highPassParameters() const noexcept
{
    BiquadFilterParameters parameters;
    parameters.frequency.buffer = frequencies.get();
    parameters.resonance.buffer = resonances.get();
    return parameters;
}

VectorBiquadState* FlangerDelayLine::highPassSection (int channel, int n)
{
    // A length of zero or less gets null without touching the filter.
    return n > 0 ? feedbackFilter.sectionFor (channel, static_cast<uint64_t> (n), highPassParameters()) : nullptr;
}

void FlangerDelayLine::highPass (float* left, float* right, int n)
{
    if (n <= 0)
        return;

    const BiquadFilterParameters parameters = highPassParameters();
    // A null right channel filters channel 0 alone.
    if (right != nullptr)
        feedbackFilter.processStereo (left, right, static_cast<uint64_t> (n), parameters);
    else
        feedbackFilter.process (left, static_cast<uint64_t> (n), 0, parameters);
}

void FlangerDelayLine::processFeedback (float* buffer, int n, int channel)
{
    if (n <= 0)
        return;

    feedbackFilter.process (buffer, static_cast<uint64_t> (n), static_cast<uint64_t> (channel), highPassParameters());
    // tanh keeps each fed-back sample within (-1, 1) after the high pass.
    vectorTanh (buffer, buffer, n);
}

