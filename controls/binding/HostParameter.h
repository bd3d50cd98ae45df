#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Host parameters of every kind (float, int, bool) are reached through their common base.
using HostParameter = juce::RangedAudioParameter;

// The host parameter with this ID in the tree, or null when the tree has none.
HostParameter* findHostParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

// A user's edit of one host parameter: a click, or a press, drag and release. Hosts record
// automation in touch and latch modes only between the gesture's begin and end, which this object
// brackets for its lifetime (nothing happens for a null parameter).
class HostEditGesture
{
public:
    explicit HostEditGesture (HostParameter* parameter);
    ~HostEditGesture();

    HostEditGesture (HostEditGesture&& other) noexcept;
    HostEditGesture& operator= (HostEditGesture&& other) noexcept;

    // Assigns a plain value within the gesture: the host hears of it only when the value (snapped
    // to the parameter's legal values) differs from the current one.
    void setPlainValue (float plainValue);

private:
    HostParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HostEditGesture)
};

// One edit in a gesture of its own: what a click on a button does.
void setPlainValueIfDifferent (HostParameter* parameter, float plainValue);
