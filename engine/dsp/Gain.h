#pragma once

#include "ProcessBlock.h"

#include <memory>

struct GainParameters
{
    ModulatedValue gain; // dB of amplitude
};

// Scales a buffer by a gain in decibels, constant or per sample.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    Gain();

    void reset() override {}
    void process (float* buffer, uint32_t numSamples, const GainParameters& parameters) override;

private:
    std::unique_ptr<float[]> factors;
};
