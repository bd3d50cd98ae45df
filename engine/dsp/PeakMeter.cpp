/*
 * Measures each channel's peak by copying incoming samples into a per-channel store until a little
 * under one window has gathered, then reducing the store to a level and starting over.
 */
#include "PeakMeter.h"

#include "VectorFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PeakMeter::PeakMeter()
{
    samples[0].reset (new float[processBlockMaxLength]());
    samples[1].reset (new float[processBlockMaxLength]());
}

void PeakMeter::reset()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        accumulated[channel] = 0;
        level[channel] = 0.0f;
    }
}

void PeakMeter::process (float* buffer, uint64_t numSamples, uint64_t channel, const ProcessBlockParameters&)
{
    if (channel > 1 || numSamples == 0)
        return;

    // Never write past the store: a call that would overflow it evaluates what fits.
    auto& count = accumulated[channel];
    const uint64_t n = std::min<uint64_t> (numSamples, processBlockMaxLength - count);
    std::memcpy (samples[channel].get() + count, buffer, sizeof (float) * n);
    count += n;

    // With window 1024 and margin 64, a level is taken once more than 960 samples are held: 900
    // held plus a block of 128 gives 1028.
    if (count > window - margin || count == processBlockMaxLength)
    {
        float peak = 0.0f;
        peakAbsolute (samples[channel].get(), &peak, count);
        const float logarithm = 20.0f * std::log10 (peak);
        level[channel] = static_cast<float> (std::max (static_cast<double> (logarithm + 100.0f), 0.0));
        count = 0;
    }
}
