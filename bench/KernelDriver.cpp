// Runs the flanger kernel over a few seconds of noise with fixed random seeds, for instruction
// counts under callgrind and for comparing the output of two builds:
//   KovrinKernelDriver <4bars|worst|random|width> <sample rate> <block> <seconds> [output.raw]
// The optional file receives the interleaved stereo output as 32-bit floats.

#include "engine/dsp/flanger/FlangerDSPKernel.h"
#include "engine/dsp/flanger/FlangerParameterList.h"
#include "KernelSettings.h"
#include "ScopedFlushToZero.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s <4bars|worst|random|width> <rate> <block> <seconds> [output.raw]\n", argv[0]);
        return 2;
    }

    const std::string name = argv[1];
    const double sampleRate = std::atof (argv[2]);
    const int blockLength = std::atoi (argv[3]);
    const double seconds = std::atof (argv[4]);
    // If no file is named, or it cannot be opened, the run still processes but writes nothing.
    std::FILE* out = argc > 5 ? std::fopen (argv[5], "wb") : nullptr;

    FlangerDSPKernel kernel;
    kernel.prepareToPlay (2, sampleRate);
    // Fixed seeds make the random LFO steps repeat from run to run, so the output of two builds
    // can be compared.
    kernel.lfoA.random.seed (11);
    kernel.lfoB.random.seed (23);
    for (const auto& s : KernelSettings::named (name))
        kernel.setParameter (static_cast<uint64_t> (s.index), s.value, 0);
    kernel.transport.tempo = 120.0;
    kernel.transport.playing = true;

    std::vector<float> left (static_cast<size_t> (blockLength)), right (left.size()), interleaved (left.size() * 2);
    float* table[2] = { left.data(), right.data() };
    // Input and output share one table, so the kernel works in place. Each block's output is
    // written out before the next noise overwrites it.
    kernel.inputChannels.assign (1, table);
    kernel.outputChannels.assign (1, table);

    const bool modulateFilter = KernelSettings::modulatesFilter (name);
    // The count truncates. For example, one second at 48000 Hz with 512-frame blocks gives 93
    // blocks, or 47616 frames.
    const auto blocks = static_cast<int64_t> (seconds * sampleRate / blockLength);
    unsigned seed = 7;
    ScopedFlushToZero flushToZero;
    for (int64_t block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockLength; ++i)
        {
            // A linear congruential step that wraps modulo 2^32 through unsigned overflow. Left
            // and right take alternate steps from one sequence.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits over 2^24 give a value in [0, 1), which is mapped to [-1, 1) and
            // then halved to [-0.5, 0.5).
            left[static_cast<size_t> (i)] = 0.5f * (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
            seed = seed * 1664525u + 1013904223u;
            right[static_cast<size_t> (i)] = 0.5f * (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
        }
        if (modulateFilter)
            kernel.setParameter (FlangerParameter::inputFilterFrequency, KernelSettings::filterFrequencyAt (block), 0);
        // Unlike the benchmark, the position never loops. At 120 bpm a quarter note lasts half a
        // second, hence seconds times two.
        kernel.transport.positionInQuarterNotes = static_cast<double> (block) * blockLength / sampleRate * 2.0;
        kernel.process (blockLength);

        if (out != nullptr)
        {
            for (int i = 0; i < blockLength; ++i)
            {
                interleaved[2 * static_cast<size_t> (i)] = left[static_cast<size_t> (i)];
                interleaved[2 * static_cast<size_t> (i) + 1] = right[static_cast<size_t> (i)];
            }
            // Each block writes 2 * blockLength floats in the machine's byte order.
            std::fwrite (interleaved.data(), sizeof (float), interleaved.size(), out);
        }
    }

    if (out != nullptr)
        std::fclose (out);
    std::printf ("%lld frames\n", static_cast<long long> (blocks * blockLength));
    return 0;
}
