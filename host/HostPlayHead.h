#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The musical position our host reports to the plug-in: a 4/4 transport at a fixed tempo that
// either plays (the position advances by each processed block) or stands still.
struct TransportSettings
{
    double tempo = 120.0;
    bool playing = false;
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

    // Back to the start of the song.
    void rewind() noexcept { samplePosition = 0; }

    juce::int64 getSamplePosition() const noexcept { return samplePosition; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    TransportSettings settings;
    double sampleRate = 44100.0;
    juce::int64 samplePosition = 0;
};
