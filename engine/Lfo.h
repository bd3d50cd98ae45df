#pragma once

#include "BiquadFilter.h"
#include "ProcessBlock.h"
#include "RandomGenerator.h"

#include <memory>

// What one LFO call reads; every entry is a per-sample buffer and may be null.
struct LfoParameters
{
    const float* rate = nullptr;   // free rate in Hz (first sample)
    const float* offset = nullptr; // start offset in percent of the period (synced mode)
    const float* phase = nullptr;  // channels' phase difference in cycles, -0.5 .. 0.5
    const float* depth = nullptr;  // depth in percent
};

// One low-frequency oscillator for up to two channels: six shapes, a free rate or a note division
// locked to the host's position, a phase difference between the channels and 100 Hz smoothing.
class Lfo : public ProcessBlock
{
public:
    enum Shape
    {
        sine = 0,
        triangle = 1,
        saw = 2,
        inverseSaw = 3,
        square = 4,
        randomSteps = 5
    };

    Lfo();

    void prepare (int numChannels, double newSampleRate) override;
    void reset() override { phase = 0.0f; }

    // Channel 0 must be processed before the other channel within each block.
    void process (float* output, int numSamples, int channel, const LfoParameters& parameters);

    // Both channels of a block, the same as process() for channel 0 and then channel 1: the two
    // channels' smoothing runs in one pass, so their serial recursions overlap.
    void processStereo (float* left, float* right, int numSamples, const LfoParameters& parameters);

    // processStereo of two LFOs, with both LFOs' smoothing in one pass.
    static void processStereoPair (Lfo& first, float* firstLeft, float* firstRight, const LfoParameters& firstParameters,
                                   Lfo& second, float* secondLeft, float* secondRight, const LfoParameters& secondParameters,
                                   int numSamples);

    float phase = 0.0f;
    std::unique_ptr<float[]> channel0Ramp;
    std::unique_ptr<float[]> depthFactors;
    std::unique_ptr<float[]> scratch;
    float randomTimer = 99999.0f; // ms
    float freeRandom[2] = { 0.0f, 0.0f };
    double transportPosition = 0.0; // quarter notes
    uint8_t stepFlags[2] = { 0, 0 };
    float syncedRandom[2] = { 0.0f, 0.0f };
    bool transportPlaying = false;
    float tempo = 120.0f;
    float beatsPerWholeNote = 4.0f;
    float divisionLength = 1.0f; // whole notes
    BiquadFilter smoothingFilter { BiquadFilter::lowPass };
    int shape = sine;
    int synced = 0;
    bool smoothingOn = false;
    bool squaringOn = true;
    bool randomTimerOn = true;
    float minimumFreeRate = 0.0625f;

    // The source of the random steps; seeded from the clock at every prepare.
    RandomGenerator random;

private:
    // What the ramp buffer holds in synced mode: positions from this start, step and length.
    double syncedRampPosition = 0.0;
    double syncedRampStep = 0.0;
    int syncedRampLength = 0;

    float nextRandom() noexcept;
    // The shape with its depth, before smoothing.
    void generate (float* output, int n, int channel, const LfoParameters& parameters);
    BiquadFilterParameters smoothingParameters() const noexcept;
    void smoothStereo (float* left, float* right, int n);
    void processSynced (float* output, int n, int channel, const LfoParameters& parameters, float d);
    void processFree (float* output, int n, int channel, const LfoParameters& parameters, float d);
    void stepFreeRandom (int n, bool hasPhase, float d, float periodMs);
};
