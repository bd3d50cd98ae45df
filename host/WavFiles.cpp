#include "WavFiles.h"

bool readWav (const juce::File& file, WavData& result, juce::String& error)
{
    juce::WavAudioFormat format;
    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return false;
    }

    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "file too long: " + file.getFullPathName();
        return false;
    }

    const int length = static_cast<int> (reader->lengthInSamples);
    result.sampleRate = reader->sampleRate;
    result.audio.setSize (static_cast<int> (reader->numChannels), length);
    reader->read (&result.audio, 0, length, 0, true, true);
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                             static_cast<unsigned int> (audio.getNumChannels()),
                                                                             32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + file.getFullPathName();
        return false;
    }

    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "write failed: " + file.getFullPathName();
        return false;
    }

    return true;
}
