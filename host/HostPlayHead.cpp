/*
 * Keeps the transport's sample position and works out everything else from it and the settings
 * whenever the plug-in asks. Only advance, rewind and locate move the position.
 */
#include "HostPlayHead.h"

HostPlayHead::HostPlayHead (TransportSettings initialSettings)
    : settings (initialSettings)
{
}

void HostPlayHead::setSettings (TransportSettings newSettings)
{
    settings = newSettings;
}

void HostPlayHead::advance (int numSamples) noexcept
{
    if (settings.playing && numSamples > 0)
        samplePosition += numSamples;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    if (! settings.reported)
        return {};

    PositionInfo info;

    // Example: 88200 samples at 44100 Hz and 120 BPM are 2 seconds and 4 quarter notes, so the
    // last bar started at quarter note 4 and the bar count is 1. A rate of 0 reports time 0.
    const double seconds = sampleRate > 0.0 ? static_cast<double> (samplePosition) / sampleRate : 0.0;
    const double quarterNotes = seconds * settings.tempo / 60.0;

    info.setBpm (settings.tempo);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarterNotes);
    info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
    info.setBarCount (static_cast<juce::int64> (std::floor (quarterNotes / 4.0)));
    info.setIsPlaying (settings.playing);
    info.setIsRecording (false);
    info.setIsLooping (false);

    return info;
}
