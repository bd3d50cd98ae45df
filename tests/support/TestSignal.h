#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A slow sine per channel, each channel at its own pitch, with a faster one over all of them: a
// signal the flanger audibly changes and whose channels never match. One sample of it:
inline float testSignalSample (int channel, int index)
{
    return 0.5f * std::sin (0.01f * static_cast<float> ((channel + 1) * index)) + 0.1f * std::sin (0.37f * static_cast<float> (index));
}

// The first samples of it, as a buffer.
inline juce::AudioBuffer<float> testSignal (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, testSignalSample (channel, i));

    return buffer;
}
