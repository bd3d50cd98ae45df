#pragma once

#include "FilterDSPKernel.h"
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

private:
    // Two pointers per bus suffice: only mono and stereo layouts are accepted.
    using ChannelTable = std::array<float*, 2>;

    FilterDSPKernel& filterKernel;
    std::vector<ChannelTable> inputChannelTables;
    std::vector<ChannelTable> outputChannelTables;
};
