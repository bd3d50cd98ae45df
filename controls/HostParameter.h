#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Host parameters of every kind (float, int, bool) are reached through their common base.
using HostParameter = juce::RangedAudioParameter;

// The host parameter with this ID in the tree, or null when the tree has none.
inline HostParameter* findHostParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getParameter (id);
}

// Assigns a plain value: the host hears of it only when the value (snapped to the parameter's
// legal values) differs from the current one.
inline void setPlainValueIfDifferent (HostParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    const float normalised = parameter->convertTo0to1 (plainValue);
    const float current = parameter->convertFrom0to1 (parameter->getValue());

    if (parameter->convertFrom0to1 (normalised) != current)
        parameter->setValueNotifyingHost (normalised);
}
