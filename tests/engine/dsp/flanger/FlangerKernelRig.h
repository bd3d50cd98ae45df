/*
 * Drives a FlangerDSPKernel in place, block by block. The constructor prepares the kernel and
 * gives its input and output tables one slot each. Every block of run points that slot at a
 * two-entry array of channel pointers into a copy of the input, so the kernel reads and overwrites
 * the same buffers. set applies a value at once and skips its glide, so measurements start from
 * settled values. The free functions build impulse, sine and seeded noise signals for the tests.
 */
#pragma once

#include "engine/dsp/flanger/FlangerDSPKernel.h"
#include "engine/dsp/flanger/FlangerParameterList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

// Drives a FlangerDSPKernel directly, the way the processor does, with settings applied at once.
struct FlangerKernelRig
{
    FlangerDSPKernel kernel;
    int channels;

    explicit FlangerKernelRig (int numChannels = 2, double sampleRate = 48000.0) : channels (numChannels)
    {
        kernel.prepareToPlay (numChannels, sampleRate);
        // One slot each. Before every process call, run (and tests that drive the kernel
        // themselves) writes a per-block channel table into entry 0.
        kernel.inputChannels.assign (1, nullptr);
        kernel.outputChannels.assign (1, nullptr);
    }

    // A plain setting with no glide and no modulation, for measurements.
    void setStatic()
    {
        using namespace FlangerParameter;
        set (dryWet, 100.0f);
        set (inputGain, 0.0f);
        set (inputFilterResonance, 0.0f); // a flat low shelf
        set (inputFilterType, 0.0f);
        set (delayFeedback, 0.0f);
        set (lfoDepthA, 0.0f);
        set (lfoDepthB, 0.0f);
        set (envelopeAmount, 0.0f);
        set (width, 0.0f);
        set (polarity, 0.0f);
    }

    // Sets a parameter and skips its glide.
    void set (int index, float value)
    {
        // The change is queued and applied at once. The smoother, where the parameter has one, is
        // then snapped, so the next block already runs at the value instead of gliding toward it.
        kernel.setParameter (static_cast<uint64_t> (index), value, 0);
        kernel.applyPendingParameterChanges();
        auto& parameter = *kernel.getParameters()[static_cast<size_t> (index)];
        if (parameter.smoother != nullptr)
            parameter.smoother->snap();
    }

    // Processes whole signals in blocks of blockLength; returns the output per channel.
    std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, int blockLength = 512)
    {
        juce::ScopedNoDenormals noDenormals;
        auto output = input;
        const int total = static_cast<int> (input[0].size());
        for (int offset = 0; offset < total; offset += blockLength)
        {
            // The last block is shorter when the length is not a multiple of blockLength: 1000
            // samples in blocks of 512 run as 512 and then 488.
            const int length = std::min (blockLength, total - offset);
            // The table always has two entries, and a mono rig leaves the second null. Input and
            // output share it, so the kernel overwrites the copy in place.
            float* table[2] = { nullptr, nullptr };
            for (int c = 0; c < channels; ++c)
                table[c] = output[static_cast<size_t> (c)].data() + offset;
            kernel.inputChannels[0] = table;
            kernel.outputChannels[0] = table;
            kernel.process (length);
        }
        return output;
    }

    std::vector<std::vector<float>> run (const std::vector<float>& mono, int blockLength = 512)
    {
        // Each channel gets its own copy of the same mono signal.
        return run (std::vector<std::vector<float>> (static_cast<size_t> (channels), mono), blockLength);
    }
};

inline std::vector<float> impulse (size_t length, size_t at = 0)
{
    std::vector<float> x (length, 0.0f);
    // at must be below length.
    x[at] = 1.0f;
    return x;
}

inline std::vector<float> sine (size_t length, double frequency, double sampleRate, double amplitude = 0.5)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = static_cast<float> (amplitude * std::sin (2.0 * 3.141592653589793 * frequency * static_cast<double> (i) / sampleRate));
    return x;
}

inline std::vector<float> noise (size_t length, unsigned seed = 1, float amplitude = 1.0f)
{
    std::vector<float> x (length);
    for (auto& v : x)
    {
        // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the same seed
        // always gives the same sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 lie in [0, 1). Doubling and subtracting 1 maps them to
        // [-1, 1) before scaling.
        v = amplitude * (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
    }
    return x;
}
