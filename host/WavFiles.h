#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>

// Whole-file WAV reading and writing for the render command, on paths given as bytes (see
// CommandLineFiles).
struct WavData
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Reads the samples the file holds. JUCE's reader believes the sizes a header declares, so only
// the format chunk and the data the file really holds are handed to it: memory follows the file's
// size, whatever its header says. A data chunk that claims more than the file holds (a cut-off
// copy) is read as far as it goes, with a warning that gives both lengths; a file whose format or
// data chunk cannot be reached is not a readable WAV.
bool readWav (const std::string& path, WavData& result, std::string& error, std::string& warning);

// Writes 32-bit float samples, so the plug-in's output is stored without rounding. The file is
// replaced whole (CommandLineFiles::replace): a failed write leaves the earlier file as it was.
bool writeWav (const std::string& path, const juce::AudioBuffer<float>& audio, double sampleRate, std::string& error);
