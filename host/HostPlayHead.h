#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The musical position our host reports to the plug-in: a 4/4 transport at a fixed tempo that
// either plays (the position advances by each processed block) or stands still.
struct TransportSettings
{
    double tempo = 120.0;
    bool playing = false;
    // False: the host reports no position at all, as one without a transport (an audio editor).
    bool reported = true;
};

class HostPlayHead : public juce::AudioPlayHead
{
public:
    explicit HostPlayHead (TransportSettings settings = {});

    void setSettings (TransportSettings newSettings);
    const TransportSettings& getSettings() const noexcept { return settings; }

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // Moves the transport on by a processed block; a stopped transport stays where it is.
    void advance (int numSamples) noexcept;

    // Back to the start of the song, or to another sample of it.
    void rewind() noexcept { samplePosition = 0; }
    void locate (juce::int64 sample) noexcept { samplePosition = sample; }

    juce::int64 getSamplePosition() const noexcept { return samplePosition; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    TransportSettings settings;
    double sampleRate = 44100.0;
    juce::int64 samplePosition = 0;
};
