#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Whole-file WAV reading and writing for the render command.
struct WavData
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

bool readWav (const juce::File& file, WavData& result, juce::String& error);

// Writes 32-bit float samples, so the plug-in's output is stored without rounding.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);
