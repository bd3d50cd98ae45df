// Runs the built module through its VST3 interface, driven by a lean DAW engine, over a few
// seconds of noise, for instruction counts under callgrind of what the module costs per block
// (JUCE's VST3 client, the processor and the kernel):
//   KovrinPluginDriver <4bars|worst> <sample rate> <block> <seconds>
// The count of the module's own work is the inclusive count of the component's process().

#include "LeanPluginRun.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s <4bars|worst> <rate> <block> <seconds>\n", argv[0]);
        return 2;
    }

    const std::string setting = argv[1];
    const double sampleRate = std::atof (argv[2]);
    const int blockLength = std::atoi (argv[3]);
    const double seconds = std::atof (argv[4]);
    if (blockLength <= 0 || sampleRate <= 0.0)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    LeanPluginRun run (KOVRIN_FLANGER_VST3, setting, blockLength, sampleRate);
    if (! run.loaded())
    {
        std::fprintf (stderr, "the module did not load\n");
        return 1;
    }

    // A DAW's audio thread flushes denormals.
    juce::ScopedNoDenormals noDenormals;
    const auto segments = static_cast<long long> (seconds * sampleRate / (run.blocks * run.blockLength));
    for (long long s = 0; s < segments; ++s)
        run.runSegment();
    if (! run.allBlocksProcessed())
    {
        std::fprintf (stderr, "the module refused a block\n");
        return 1;
    }

    std::printf ("%lld frames\n", segments * run.blocks * run.blockLength);
    return 0;
}
