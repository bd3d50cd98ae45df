#pragma once

#include "Gain.h"
#include "PeakMeter.h"
#include "ProcessBlock.h"

#include <memory>

struct EnvelopeParameters
{
    const float* attack = nullptr;  // ms, first sample
    const float* release = nullptr; // ms, first sample
    const float* amount = nullptr;  // per sample
    const float* gain = nullptr;    // dB per sample; null means 0 dB
};

// Follows the level of a signal once per block: the envelope moves linearly toward the square
// root of the block's peak at the attack or release speed, and the output is its square times
// the amount.
class EnvelopeFollower : public ProcessBlock
{
public:
    EnvelopeFollower();

    void prepare (int numChannels, double newSampleRate) override;
    void reset() override;

    // The reciprocal of a time in samples; 1 for a time of exactly 0.
    float coefficient (float timeMs) const noexcept;

    // Leaves input unchanged.
    void process (const float* input, float* output, int numSamples, int channel, const EnvelopeParameters& parameters);

    // The same, from the block's peak (of the input after the gain) measured by the caller. With
    // a null output only the envelope moves on, as process() would move it.
    void processPeak (float peak, float* output, int numSamples, int channel, const EnvelopeParameters& parameters);

    // The output's first value for the block processPeak() just ran, without the output buffer.
    float firstOutput() const noexcept { return lastFirstOutput; }

    std::unique_ptr<float[]> envelope;
    std::unique_ptr<float[]> work;
    Gain inputGain;
    PeakMeter meters[2];
    float lowerLimit = 0.0f;
    float upperLimit = 1.0f;

private:
    // The coefficient of the last time asked for, so a time that holds still costs no division.
    struct CachedCoefficient
    {
        float timeMs = -1.0f;
        double rate = 0.0;
        float value = 0.0f;
    };
    float coefficientFor (CachedCoefficient& cached, float timeMs) noexcept;

    float lastFirstOutput = 0.0f;
    CachedCoefficient attackCoefficient, releaseCoefficient;
};
