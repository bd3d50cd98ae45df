#include "EffectProcessor.h"

#include <algorithm>

EffectProcessor::EffectProcessor (const BusesProperties& buses, std::unique_ptr<FilterDSPKernel> productKernel, ProductInfo info)
    : PluginProcessor (buses, std::unique_ptr<DSPKernel> (productKernel.get()), std::move (info)),
      filterKernel (*productKernel.release())
{
    inputChannelTables.assign (static_cast<size_t> (getBusCount (true)), ChannelTable {});
    outputChannelTables.assign (static_cast<size_t> (getBusCount (false)), ChannelTable {});

    // Sized once here so the audio thread only overwrites entries.
    filterKernel.inputChannels.assign (inputChannelTables.size(), nullptr);
    filterKernel.outputChannels.assign (outputChannelTables.size(), nullptr);
}

EffectProcessor::~EffectProcessor() = default;

void EffectProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    updateTransport();

    const int totalSamples = buffer.getNumSamples();
    if (totalSamples <= 0)
        return;

    const int bufferChannels = buffer.getNumChannels();
    const double startQuarterNotes = filterKernel.transport.positionInQuarterNotes;
    const double startSamples = filterKernel.transport.positionInSamples;

    // The kernel's buffers hold DSPKernel::maxBlockLength samples; a longer host block is
    // processed in consecutive pieces, each seeing the transport where that piece starts.
    for (int offset = 0; offset < totalSamples; offset += DSPKernel::maxBlockLength)
    {
        const int length = std::min (DSPKernel::maxBlockLength, totalSamples - offset);

        auto fillTables = [&] (bool isInput, std::vector<ChannelTable>& tables, std::vector<float* const*>& kernelTables)
        {
            for (size_t bus = 0; bus < tables.size(); ++bus)
            {
                auto& table = tables[bus];
                table.fill (nullptr);

                const int busChannels = std::min (getChannelCountOfBus (isInput, static_cast<int> (bus)), 2);
                for (int channel = 0; channel < busChannels; ++channel)
                {
                    const int index = getChannelIndexInProcessBlockBuffer (isInput, static_cast<int> (bus), channel);
                    if (index >= 0 && index < bufferChannels)
                        table[static_cast<size_t> (channel)] = buffer.getWritePointer (index) + offset;
                }

                kernelTables[bus] = table.data();
            }
        };

        fillTables (true, inputChannelTables, filterKernel.inputChannels);
        fillTables (false, outputChannelTables, filterKernel.outputChannels);

        if (offset > 0)
        {
            auto& transport = filterKernel.transport;
            transport.positionInSamples = startSamples + offset;
            if (transport.tempo > 0.0 && filterKernel.sampleRate > 0.0)
                transport.positionInQuarterNotes = startQuarterNotes + offset / filterKernel.sampleRate * transport.tempo / 60.0;
        }

        filterKernel.process (length);
    }
}
