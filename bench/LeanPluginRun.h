#pragma once

#include "BenchSignals.h"
#include "KernelSettings.h"
#include "LeanVst3Plugin.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The built module driven through its VST3 interface by a lean DAW engine (LeanVst3Plugin): one
// instance at 48 kHz playing at 120 bpm, reading the noise source and writing its own output
// buffers, in blocks of the given length, segments of about 4096 frames.
class LeanPluginRun
{
public:
    LeanPluginRun (const char* bundle, const std::string& setting, int block, double sampleRate = 48000.0)
        : blockLength (block), blocks (blocksPerSegment (block)), modulateFilter (KernelSettings::modulatesFilter (setting)),
          source (block), left (static_cast<size_t> (block)), right (left.size())
    {
        LeanVst3Plugin::Setup setup;
        setup.sampleRate = sampleRate;
        setup.maxBlockSize = block;
        juce::String error;
        plugin = LeanVst3Plugin::load (juce::File (bundle), setup, error);
        if (plugin == nullptr)
            return;

        const auto frequency = plugin->findParameter ("InputFilterFrequency");
        if (! frequency)
        {
            plugin.reset();
            return;
        }
        filterFrequency = *frequency;
        for (int i = 0; i < 2; ++i)
        {
            const auto normalised = plugin->normalisedForPlain (filterFrequency, KernelSettings::filterFrequencyAt (i));
            if (! normalised)
            {
                plugin.reset();
                return;
            }
            filterValues[i] = *normalised;
        }

        // A DAW runs a block as soon as it has activated an instance; the first prepare loads
        // "4bars", so the worst case sends only what it changes, with the next block. A setting
        // the module does not know would time something else: the run does not load.
        runSegment();
        if (setting != "4bars")
        {
            for (const auto& s : KernelSettings::worstChanges())
            {
                const auto id = plugin->findParameter (s.id);
                const auto normalised = id ? plugin->normalisedForPlain (*id, s.value) : std::nullopt;
                if (! normalised)
                {
                    plugin.reset();
                    return;
                }
                plugin->queueChange (*id, *normalised);
            }
        }
    }

    bool loaded() const { return plugin != nullptr; }
    // False once the module refused a block: the timings then measure nothing.
    bool allBlocksProcessed() const { return refusedBlocks == 0; }

    void runSegment()
    {
        float* output[2] = { left.data(), right.data() };
        for (int b = 0; b < blocks; ++b, start += blockLength)
        {
            // Automation as a DAW plays it back: the value reaches the plug-in with the block.
            if (modulateFilter)
                plugin->queueChange (filterFrequency, filterValues[(block++) % 2]);
            const float* input[2] = { source.channel (0, start), source.channel (1, start) };
            if (! plugin->process (input, output, blockLength))
                ++refusedBlocks;
        }
    }

    // The last block's output.
    const float* outputChannel (int c) const { return c == 0 ? left.data() : right.data(); }

    const int blockLength;
    const int blocks;

private:
    std::unique_ptr<LeanVst3Plugin> plugin;
    const bool modulateFilter;
    NoiseSource source;
    std::vector<float> left, right;
    uint32_t filterFrequency = 0;
    double filterValues[2] = {};
    int64_t start = 0;
    int64_t block = 0;
    int64_t refusedBlocks = 0;
};
