/*
 * Reads and writes WAV files for the command line with JUCE's WAV format. readWav walks a file's
 * chunks itself with findChunks and trims a data chunk to the bytes the file really holds.
 * assemble then rebuilds the format and samples as an RF64 file in memory with exact sizes, and
 * only that copy is parsed by JUCE. writeWav renders the whole file in memory and hands it to
 * CommandLineFiles::replace.
 */
#include "WavFiles.h"

#include "CommandLineFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

namespace
{
    // Little-endian, as every RIFF size field is: the bytes 10 00 00 00 read as 16.
    uint32_t little32 (const uint8_t* p)
    {
        return static_cast<uint32_t> (p[0]) | static_cast<uint32_t> (p[1]) << 8 | static_cast<uint32_t> (p[2]) << 16
               | static_cast<uint32_t> (p[3]) << 24;
    }

    uint64_t little64 (const uint8_t* p)
    {
        return little32 (p) | static_cast<uint64_t> (little32 (p + 4)) << 32;
    }

    void putLittle32 (uint8_t* p, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t> (value >> (8 * i));
    }

    void putLittle64 (uint8_t* p, uint64_t value)
    {
        putLittle32 (p, static_cast<uint32_t> (value));
        putLittle32 (p + 4, static_cast<uint32_t> (value >> 32));
    }

    bool isChunk (const uint8_t* p, const char* name)
    {
        return std::memcmp (p, name, 4) == 0;
    }

    // Where a file's format and samples are, as far as the file holds them.
    struct Layout
    {
        std::vector<uint8_t> format;
        uint64_t dataStart = 0, dataBytes = 0, declaredDataBytes = 0;
    };

    // Walks the chunks up to the format and data chunks, each checked against the file's size.
    bool findChunks (int descriptor, uint64_t fileSize, Layout& layout)
    {
        uint8_t header[12];
        if (! CommandLineFiles::readAt (descriptor, 0, header, sizeof (header))
            || ! (isChunk (header, "RIFF") || isChunk (header, "RF64")) || ! isChunk (header + 8, "WAVE"))
            return false;

        // 12 skips the "RIFF" or "RF64" tag, the 4-byte size and "WAVE".
        uint64_t position = 12;
        uint64_t rf64DataBytes = 0;
        bool format = false;
        const bool rf64 = isChunk (header, "RF64");

        for (;;)
        {
            uint8_t chunk[8];
            // The caller guarantees fileSize is at least 20, so fileSize - 8 cannot wrap, and a
            // chunk header must fit wholly inside the file.
            if (position > fileSize - 8 || ! CommandLineFiles::readAt (descriptor, position, chunk, sizeof (chunk)))
                return false;

            const uint64_t start = position + 8;
            const uint64_t held = fileSize - start;
            const uint32_t declared = little32 (chunk + 4);

            if (isChunk (chunk, "data"))
            {
                // In RF64 a 32-bit size of 0xffffffff means the real size is the 64-bit one taken
                // from ds64.
                layout.declaredDataBytes = rf64 && declared == 0xffffffff ? rf64DataBytes : declared;
                layout.dataStart = start;
                // A header claiming 1000 bytes where 600 follow start keeps 600 as dataBytes and
                // 1000 as declaredDataBytes.
                layout.dataBytes = std::min (layout.declaredDataBytes, held);

                // Nothing after a cut-off data chunk can be reached.
                if (format || layout.dataBytes < layout.declaredDataBytes)
                    return format;
            }
            else
            {
                // Unlike the data chunk, every other chunk must fit entirely inside the file.
                if (declared > held)
                    return false;

                // ds64 is honoured only as the first chunk of an RF64 file, and it must hold at
                // least 28 bytes.
                const bool ds64 = rf64 && position == 12 && isChunk (chunk, "ds64");
                if (ds64 || isChunk (chunk, "fmt "))
                {
                    std::vector<uint8_t> contents (declared);
                    if (declared < (ds64 ? 28u : 16u) || ! CommandLineFiles::readAt (descriptor, start, contents.data(), declared))
                        return false;

                    if (ds64)
                    {
                        // Offset 8 skips the 64-bit RIFF size and reaches the 64-bit data size.
                        rf64DataBytes = little64 (contents.data() + 8);
                    }
                    else
                    {
                        layout.format = std::move (contents);
                        format = true;

                        // dataStart is at least 20 once set, so a nonzero value means a whole data
                        // chunk came earlier.
                        if (layout.dataStart != 0)
                            return true;
                    }
                }
            }

            // Only a complete data chunk gets here, so it is skipped by its declared length, which
            // may be 64-bit in RF64.
            const uint64_t length = isChunk (chunk, "data") ? layout.declaredDataBytes : declared;
            // Odd-sized chunks carry a pad byte, so a 17-byte chunk starting at 20 puts the next
            // header at 38.
            position = start + length + (length & 1);
        }
    }

    // The format chunk and the data the file holds as an RF64 file in memory, which JUCE reads
    // without ever going past its end.
    bool assemble (int descriptor, const Layout& layout, juce::MemoryBlock& file)
    {
        // Padded to an even size, because the format chunk is written followed by its pad byte.
        const uint64_t formatBytes = layout.format.size() + (layout.format.size() & 1);
        // 12 for the RF64 header, 36 for the ds64 chunk with 28 bytes of contents, then the fmt
        // header, its contents and the data header; a 16-byte format gives 80.
        const uint64_t headerBytes = 12 + 36 + 8 + formatBytes + 8;
        // Zero-filled, so the ds64 sample count and table length and any pad byte stay 0.
        file.setSize (static_cast<size_t> (headerBytes + layout.dataBytes), true);

        auto* p = static_cast<uint8_t*> (file.getData());
        std::memcpy (p, "RF64\xff\xff\xff\xffWAVEds64", 16);
        putLittle32 (p + 16, 28);
        // With an 80-byte header and 1000 bytes of samples the RIFF size is 1072, everything but
        // the first 8 bytes.
        putLittle64 (p + 20, headerBytes + layout.dataBytes - 8); // the RIFF size, then the data's
        putLittle64 (p + 28, layout.dataBytes);
        p += 48;

        std::memcpy (p, "fmt ", 4);
        putLittle32 (p + 4, static_cast<uint32_t> (layout.format.size()));
        std::memcpy (p + 8, layout.format.data(), layout.format.size());
        p += 8 + formatBytes;

        // Both 32-bit sizes are 0xffffffff, so the 64-bit sizes in ds64 are the ones that count.
        std::memcpy (p, "data\xff\xff\xff\xff", 8);
        return CommandLineFiles::readAt (descriptor, layout.dataStart, p + 8, static_cast<size_t> (layout.dataBytes));
    }
}

bool readWav (const std::string& path, WavData& result, std::string& error, std::string& warning)
{
    const int descriptor = CommandLineFiles::openRegularFile (path, error);
    if (descriptor < 0)
        return false;

    const auto name = CommandLineFiles::printable (path);
    const auto end = ::lseek (descriptor, 0, SEEK_END);
    // A failed lseek returns -1, which becomes a size of 0 and fails the 20-byte minimum below.
    const auto fileSize = static_cast<uint64_t> (std::max (end, static_cast<off_t> (0)));
    Layout layout;
    juce::MemoryBlock file;

    // 20 bytes hold the RIFF header and one chunk header, the least findChunks reads.
    const bool found = fileSize >= 20 && findChunks (descriptor, fileSize, layout);
    const bool read = found && assemble (descriptor, layout, file);
    ::close (descriptor);

    // A file whose chunks were not found gets past this check with channels 0 and ends at the
    // not-readable error instead.
    if (found && ! read)
    {
        error = "cannot read " + name;
        return false;
    }

    // Only the sample sizes JUCE converts (8-, 16-, 24- and 32-bit), so a frame is never smaller
    // than a quarter of the floats it becomes, and channel counts JUCE does not read as negative.
    const auto channels = found ? layout.format[2] | layout.format[3] << 8 : 0;
    // The format chunk holds at least 16 bytes, so offsets 2 and 14, the little-endian channel
    // count and bits per sample, are always present.
    const auto bits = found ? layout.format[14] | layout.format[15] << 8 : 0;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (channels >= 1 && channels < 0x8000 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        reader.reset (format.createReaderFor (new juce::MemoryInputStream (file, false), true));

    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + name;
        return false;
    }

    // AudioBuffer takes an int length, so longer files are refused rather than truncated.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "file too long: " + name;
        return false;
    }

    // A cut-short file still succeeds, with only the held samples read and a warning set.
    if (layout.dataBytes < layout.declaredDataBytes)
        warning = name + " is cut short: its header gives " + std::to_string (layout.declaredDataBytes)
                  + " bytes of samples, the file holds " + std::to_string (layout.dataBytes) + "; rendering those";

    const int length = static_cast<int> (reader->lengthInSamples);
    result.sampleRate = reader->sampleRate;
    result.audio.setSize (static_cast<int> (reader->numChannels), length);
    reader->read (&result.audio, 0, length, 0, true, true);
    return true;
}

bool writeWav (const std::string& path, const juce::AudioBuffer<float>& audio, double sampleRate, std::string& error)
{
    // Written in memory first: the writer puts the sizes into the header only when it closes.
    juce::MemoryBlock file;
    // 4 bytes per sample because the writer is asked for 32 bits: 2 channels of 48000 samples make
    // 384000 bytes.
    const auto sampleBytes = static_cast<size_t> (audio.getNumChannels()) * static_cast<size_t> (audio.getNumSamples()) * 4;
    auto* stream = new juce::MemoryOutputStream (file, false);
    // The 1024 spare bytes leave room for the header.
    stream->preallocate (sampleBytes + 1024);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, sampleRate,
                                                                             static_cast<unsigned int> (audio.getNumChannels()),
                                                                             32, {}, 0));
    if (writer == nullptr)
    {
        // No writer was made, so the stream is still this function's to delete.
        delete stream;
        error = "cannot make a WAV file at " + juce::String (sampleRate).toStdString() + " Hz";
        return false;
    }

    const bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset(); // closes the stream, with the header complete

    // A file smaller than the sample bytes alone cannot hold every sample.
    if (! written || file.getSize() < sampleBytes)
    {
        error = "cannot make the WAV file for " + CommandLineFiles::printable (path);
        return false;
    }

    // replace returns an empty string on success and the reason otherwise.
    error = CommandLineFiles::replace (path, file.getData(), file.getSize());
    return error.empty();
}
