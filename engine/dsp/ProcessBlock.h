#pragma once

#include <cstddef>
#include <cstdint>

// Every block's buffers hold this many samples; a call never covers more.
constexpr int processBlockMaxLength = 4096;

// A quantity that may be modulated: a constant, or per-sample values that win when present.
struct ModulatedValue
{
    float value = 0.0f;
    const float* buffer = nullptr;

    float at (size_t index) const noexcept { return buffer != nullptr ? buffer[index] : value; }
};

// The parameters of a block that takes none (the peak meter).
struct ProcessBlockParameters
{
};

// A small unit of the signal engine: owns what it needs for a channel count and sample rate and
// transforms one channel's buffer in place per call. Blocks allocate only at construction or in
// prepare, never while processing.
class ProcessBlock
{
public:
    virtual ~ProcessBlock() = default;

    virtual void prepare (int numChannels, double newSampleRate)
    {
        channelCount = numChannels;
        sampleRate = newSampleRate;
    }

    virtual void reset() = 0;

    double sampleRate = 44100.0;
    int channelCount = 2;
    // The longest stretch over which a block may hold its settings constant.
    uint64_t blockSize = 64;
};

// A block without per-channel state.
template <typename Parameters>
class MonoProcessBlock : public ProcessBlock
{
public:
    virtual void process (float* buffer, uint32_t numSamples, const Parameters& parameters) = 0;
};

// A block that keeps separate state for every channel.
template <typename Parameters>
class MultiChannelProcessBlock : public ProcessBlock
{
public:
    virtual void process (float* buffer, uint64_t numSamples, uint64_t channel, const Parameters& parameters) = 0;
};
