#pragma once

#include "ProcessBlock.h"

#include <memory>

// Peak level of the last window of about 1024 samples per channel, in dB + 100, floored at 0.
// Holds storage for two channels whatever the channel count.
class PeakMeter : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    PeakMeter();

    // Starts a new window from silence.
    void reset() override;
    void process (float* buffer, uint64_t numSamples, uint64_t channel, const ProcessBlockParameters&) override;

    uint64_t margin = 64;
    uint64_t window = 1024;
    uint64_t accumulated[2] = { 0, 0 };
    std::unique_ptr<float[]> samples[2];
    float level[2] = { 0.0f, 0.0f };
};
