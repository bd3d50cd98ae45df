#pragma once

#include "ProcessBlock.h"
#include "VectorOps.h"

#include <memory>
#include <vector>

// Coefficients of (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) at a sample rate.
struct BiquadCoefficients
{
    float sampleRate = 44100.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
};

struct BiquadFilterParameters
{
    ModulatedValue frequency; // Hz
    ModulatedValue resonance; // dB
    ModulatedValue gain;      // dB
};

// The memory of one biquad section.
class BiquadState
{
public:
    virtual ~BiquadState() = default;
    virtual void reset() = 0;
    virtual void afterBlock() = 0;
};

// A section whose memory lives in the vector library's biquad state, kept in an aligned buffer.
class IPPBiquadState : public BiquadState
{
public:
    IPPBiquadState();
    ~IPPBiquadState() override;

    IPPBiquadState (const IPPBiquadState&) = delete;
    IPPBiquadState& operator= (const IPPBiquadState&) = delete;

    // The section memory is kept on purpose: a type change continues from the old memory.
    void reset() override {}
    void afterBlock() override {}

    VectorBiquadState* state = nullptr;
    uint8_t* buffer = nullptr;
    // Which of the filter's coefficient sets the library state holds.
    uint64_t coefficientsLoaded = 0;
};

// Second-order filter, one section per channel, coefficients recomputed only when frequency,
// resonance, gain or type change.
class BiquadFilter : public MultiChannelProcessBlock<BiquadFilterParameters>
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        notch = 3,
        peak = 4,
        lowShelf = 5,
        highShelf = 6,
        allPass = 7
    };

    explicit BiquadFilter (int type);
    ~BiquadFilter() override;

    // Writes a1 a2 b0 b1 b2 from the record's sample rate. A type outside 0..7 leaves it unchanged.
    // The shelves take their gain from the resonance; only the peak reads the gain.
    static void computeCoefficients (BiquadCoefficients& coefficients, float frequency, float resonance, float gain, int type);

    void prepare (int numChannels, double newSampleRate) override;
    void reset() override;

    // Silences every section's memory without allocating (recovery from non-finite values).
    void clearMemory() noexcept;

    // Sets memory values of magnitude below the limit to exact zeros. A section left to decay on
    // silence would otherwise end in the subnormal range, where it can hold a rounding pattern
    // for good and where processors that do not flush denormals compute slowly.
    void flushTinyMemory (float limit) noexcept;

    // Whether the filter passes every signal unchanged (to rounding) at this level: a shelf whose
    // resonance, or a peak whose gain, is exactly 0 dB.
    bool isFlatAt (float level) const noexcept { return level == 0.0f && (filterType == lowShelf || filterType == highShelf || filterType == peak); }

    // Whether every section's memory is below the limit in magnitude.
    bool memoryBelow (float limit) const;

    // A channel's section memory (two values, zeros before its first call), and replacing it.
    void readMemory (int channel, float* values) const;
    void writeMemory (int channel, const float* values);
    void process (float* buffer, uint64_t numSamples, uint64_t channel, const BiquadFilterParameters& parameters) override;

    // Channels 0 and 1 in one pass, the same as process() for channel 0 and then channel 1 with
    // the same parameters: a section's recursion is serial, so running the two channels' recursions
    // side by side lets them overlap. Needs two prepared channels.
    void processStereo (float* left, float* right, uint64_t numSamples, const BiquadFilterParameters& parameters);

    // Channel 0 of two filters with the same parameters in one pass, the same as process() of
    // channel 0 on each.
    static void processFirstChannels (BiquadFilter& first, float* firstSignal, BiquadFilter& second, float* secondSignal,
                                      uint64_t numSamples, const BiquadFilterParameters& parameters);

    // processStereo of two filters with the same parameters in one pass, the four recursions side
    // by side. Both filters need two prepared channels.
    static void processStereoPair (BiquadFilter& first, float* firstLeft, float* firstRight,
                                   BiquadFilter& second, float* secondLeft, float* secondRight,
                                   uint64_t numSamples, const BiquadFilterParameters& parameters);

    // A channel's section with its coefficients for these settings and its memory, for a caller
    // that runs the recursion itself (vectorBiquadLanes); null where the filter would not run
    // numSamples samples as one section with one set of coefficients.
    VectorBiquadState* sectionFor (int channel, uint64_t numSamples, const BiquadFilterParameters& parameters);

    // With per-sample settings, the coefficients come from the first sample of each stretch of
    // this many samples.
    uint64_t perSampleStretch (uint64_t numSamples) const noexcept;

    std::vector<std::unique_ptr<BiquadState>> states;
    int filterType = 0;
    int stagesToRun = 1;
    int stagesToAllocate = 1;
    float lastFrequency = 0.0f;
    float lastResonance = 0.0f;
    float lastGain = 0.0f;
    int lastType = 0;
    BiquadCoefficients coefficients;

private:
    // Counts coefficient changes, so a state reloads its taps only after one.
    uint64_t coefficientsVersion = 1;

    // The stretch over which the coefficients hold, and their update from the values at offset.
    uint64_t stretchFor (uint64_t numSamples, const BiquadFilterParameters& parameters) const noexcept;
    void updateCoefficients (const BiquadFilterParameters& parameters, uint64_t offset);
    // Brings a state's library record to the current coefficients, keeping its memory.
    void loadState (IPPBiquadState& state);
};
