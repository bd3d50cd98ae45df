#pragma once

#include "ProcessBlock.h"

#include <memory>
#include <vector>

struct DelayLineParameters
{
    ModulatedValue delayTime; // ms
    ModulatedValue feedback;  // factor
    bool write = true;
    bool wet = true;
};

// One channel's ring: slots 4 .. S + 3 hold the ring, slots 0 .. 3 repeat slots S .. S + 3 so that
// the interpolation may read three samples before slot 4.
struct DelayRing
{
    // Where the writer and the readers start, together.
    static constexpr int startPosition = 4;

    float sampleRate = 44100.0f;
    float maximumDelay = 60.0f; // ms
    int capacity = 0;           // S
    std::unique_ptr<float[]> storage;
    int writePosition = startPosition;
    int allocatedLength = 0; // S + 4
};

// One channel's read state.
struct DelayReader
{
    int readCounter = DelayRing::startPosition;
    int readMode = 2; // 2: four-point interpolation; anything else: linear
    float sampleRate = 44100.0f;
    float minimumDelay = 64.0f; // samples
    // Work buffers: read positions and their fractions.
    std::unique_ptr<float[]> positions;
    std::unique_ptr<float[]> fractions;
};

// A per-channel ring buffer with fractional, modulated reads. The reader trails the writer by a
// fixed 64 samples plus the requested delay (one more with four-point interpolation).
class DelayLine : public MultiChannelProcessBlock<DelayLineParameters>
{
public:
    DelayLine();
    ~DelayLine() override;

    void prepare (int numChannels, double newSampleRate) override;
    // Silences the rings and puts the writer and the readers back at their start, in step again
    // even where a stretch was read and not yet written.
    void reset() override;
    void process (float* buffer, uint64_t numSamples, uint64_t channel, const DelayLineParameters& parameters) override;

    // Fills output with the delayed signal for the next n samples and advances the reader.
    void read (DelayReader& reader, const float* delaySeconds, float* output, DelayRing& ring, int n) const;
    // Appends n samples to the channel's ring.
    void write (const float* samples, int n, int channel);
    // The hook that shapes the fed-back signal in place.
    virtual void processFeedback (float* buffer, int n, int channel) { (void) buffer; (void) n; (void) channel; }

    // The writer-reader distance beyond the requested delay.
    static constexpr int fixedDistance = 64;

    std::vector<DelayRing> rings;
    std::vector<DelayReader> readers;
    const float maximumDelay = 60.0f; // ms
    std::unique_ptr<float[]> outputBuffer;
    std::unique_ptr<float[]> scratchBuffer;
};
