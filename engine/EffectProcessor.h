#pragma once

#include "engine/dsp/FilterDSPKernel.h"
#include "PluginProcessor.h"

#include <array>
#include <vector>

// Base of effect products: hands the host's bus channels and transport to the kernel, block by block.
class EffectProcessor : public PluginProcessor
{
public:
    EffectProcessor (const BusesProperties& buses, std::unique_ptr<FilterDSPKernel> kernel, ProductInfo info);
    ~EffectProcessor() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using PluginProcessor::processBlock;

    void processorLayoutsChanged() override;

private:
    // Two pointers per bus suffice: only mono and stereo layouts are accepted.
    using ChannelTable = std::array<float*, 2>;
    // Where a bus's channels lie in the host's buffer, -1 for a channel the bus does not have.
    using ChannelIndices = std::array<int, 2>;

    // Worked out whenever the layout changes, so a block only looks the channels up.
    void findChannelIndices();

    FilterDSPKernel& filterKernel;
    std::vector<ChannelTable> inputChannelTables;
    std::vector<ChannelTable> outputChannelTables;
    std::vector<ChannelIndices> inputChannelIndices;
    std::vector<ChannelIndices> outputChannelIndices;
};
