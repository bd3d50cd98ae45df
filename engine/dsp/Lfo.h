#pragma once

#include "BiquadFilter.h"
#include "ProcessBlock.h"
#include "RandomGenerator.h"

#include <memory>

// What one LFO call reads; every buffer entry is a per-sample buffer and may be null.
struct LfoParameters
{
    const float* rate = nullptr;   // free rate in Hz (first sample)
    const float* offset = nullptr; // start offset in percent of the period (synced mode)
    const float* phase = nullptr;  // channels' phase difference in cycles, -0.5 .. 0.5
    const float* depth = nullptr;  // depth in percent
    bool offsetHoldsStill = false; // the offset keeps its first value over the whole block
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

    // randomSeed: where the random steps start at every preparation and reset.
    explicit Lfo (uint32_t randomSeed = 1);

    void prepare (int numChannels, double newSampleRate) override;
    // Back to the state of a new LFO: phase, random steps, their timer and generator, and the
    // smoothing memory. The settings (shape, sync, division) stay.
    void reset() override;

    // Channel 0 must be processed before the other channel within each block.
    void process (float* output, int numSamples, int channel, const LfoParameters& parameters);

    // Both channels of a block, the same as process() for channel 0 and then channel 1: the two
    // channels' smoothing runs in one pass, so their serial recursions overlap.
    void processStereo (float* left, float* right, int numSamples, const LfoParameters& parameters);

    // processStereo of two LFOs, with both LFOs' smoothing in one pass. Where both LFOs' channels
    // take the same shape and hold the same smoothing memory (synced, without a phase
    // difference), only their first channels are computed, and copied to the second unless the
    // caller takes the first channel for both (copyMirrored false). Returns whether the
    // channels were mirrored. With smoothMirrored false, mirrored first channels are left
    // unsmoothed: the caller then runs both LFOs' smoothingSection() over the whole block, in
    // stretches if it likes, before anything else touches the LFOs.
    static bool processStereoPair (Lfo& first, float* firstLeft, float* firstRight, const LfoParameters& firstParameters,
                                   Lfo& second, float* secondLeft, float* secondRight, const LfoParameters& secondParameters,
                                   int numSamples, bool copyMirrored = true, bool smoothMirrored = true);

    // Channel 0's smoothing section for a block of numSamples, coefficients and memory current.
    VectorBiquadState* smoothingSection (int numSamples);

    float phase = 0.0f;
    std::unique_ptr<float[]> channel0Ramp;
    std::unique_ptr<float[]> depthFactors;
    std::unique_ptr<float[]> scratch;
    // Far beyond any half period, so that the first sample takes a new random step.
    static constexpr float randomTimerStart = 99999.0f; // ms
    float randomTimer = randomTimerStart;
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

    // The source of the random steps. It starts from the same seed at every preparation and reset,
    // so the same passage with the same settings gives the same steps.
    const uint32_t randomSeed;
    RandomGenerator random;

private:
    // Everything a block's shape is made from, apart from the per-sample phase and offset values.
    struct Block
    {
        int length = 0;
        int shape = sine;
        bool synced = false;          // follows the host position in this block
        float phaseDifference = 0.0f; // d: the first value of the phase buffer, 0 without one
        // Free running: the ramp's start and step in cycles, and the random steps' values.
        float startPhase = 0.0f;
        float increment = 0.0f;
        float randomValues[2] = { 0.0f, 0.0f };
        // Synced: the position in beats and its step per sample, and the period in beats.
        double position = 0.0;
        double beatsPerSample = 0.0;
        float period = 1.0f;
    };

    float nextRandom() noexcept;
    BiquadFilterParameters smoothingParameters() const noexcept;

    // The block as the current settings and parameters describe it, without changing any state.
    Block describe (int n, const LfoParameters& parameters) const noexcept;
    // describe(), plus what a block changes in the free-running state: the random steps and the
    // phase. Runs once per block, before either channel is rendered.
    Block begin (int n, const LfoParameters& parameters);
    void stepFreeRandom (int n, bool hasPhase, float d, float periodMs);

    // The shape of one block (before depth and smoothing) for channel 0 into left and channel 1
    // into right; either may be null. Synced random steps update their step state; every other
    // shape depends only on its arguments.
    void render (const Block& block, float* left, float* right, const LfoParameters& parameters);
    void renderFree (const Block& block, float* left, float* right, const float* phaseValues);
    void renderSynced (const Block& block, float* left, float* right, const float* offsetValues, bool offsetHoldsStill);
    void renderSyncedRandom (const Block& block, const float* cycle, float* output, int channel);
    // Fills a channel's output with its synced random step where the block provably begins no new
    // step, from the first and last samples' positions alone; false where it cannot tell.
    bool holdsSyncedRandom (const Block& block, float lag, const float* offsetValues, bool offsetHoldsStill, float* output, int channel);
    void applyDepth (float* output, int n, const LfoParameters& parameters);

    void smoothStereo (float* left, float* right, int n);

    // Whether both channels of the block take the same shape by construction and hold the same
    // smoothing memory, so that the second channel's output and memory are copies of the first's.
    bool mirroredChannels (const Block& block);
    // Channel 1's smoothing memory follows channel 0's; its output is copied when asked for.
    void mirrorFirstChannel (float* left, float* right, int n, bool copyOutput);
    // Brings channel 1's smoothing memory up to channel 0's after mirrored blocks, before anything
    // runs channel 1's smoothing on its own.
    void catchUpSecondMemory();

    Block current; // the block channel 0 began, for channel 1
    // Whether the two channels' smoothing memories are known to be equal (both start at zero, and
    // a mirrored block keeps them so); otherwise they are compared when it matters.
    bool memoriesMirrored = true;
    // Mirrored blocks leave channel 1's smoothing memory behind: it equals channel 0's.
    bool secondMemoryBehind = false;
};
