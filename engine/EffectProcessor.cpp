/*
 * Connects the host's audio blocks to a FilterDSPKernel. Whenever the layout is set up or changes,
 * it records where each bus's first two channels sit in the host buffer. On each block it turns
 * those indices into per-bus pointer tables that the kernel reads through inputChannels and
 * outputChannels. Blocks longer than DSPKernel::maxBlockLength are cut into pieces, with the
 * pointers and the transport position moved forward for each piece. The base class owns the
 * kernel, and filterKernel is a typed reference to the same object.
 */
#include "EffectProcessor.h"

#include <algorithm>
#include <optional>

// The base is built first from the raw pointer and takes ownership of the kernel. The release
// afterwards keeps productKernel from deleting the same object when it goes out of scope.
EffectProcessor::EffectProcessor (const BusesProperties& buses, std::unique_ptr<FilterDSPKernel> productKernel, ProductInfo info)
    : PluginProcessor (buses, std::unique_ptr<DSPKernel> (productKernel.get()), std::move (info)),
      filterKernel (*productKernel.release())
{
    // One two-pointer table per bus. These vectors are sized only here, so the pointers to their
    // storage handed to the kernel stay valid.
    inputChannelTables.assign (static_cast<size_t> (getBusCount (true)), ChannelTable {});
    outputChannelTables.assign (static_cast<size_t> (getBusCount (false)), ChannelTable {});

    // Sized once here so the audio thread only overwrites entries.
    filterKernel.inputChannels.assign (inputChannelTables.size(), nullptr);
    filterKernel.outputChannels.assign (outputChannelTables.size(), nullptr);
    inputChannelIndices.assign (inputChannelTables.size(), ChannelIndices {});
    outputChannelIndices.assign (outputChannelTables.size(), ChannelIndices {});
    // Must follow the sizing above, because the lookup walks indices.size() buses.
    findChannelIndices();
}

EffectProcessor::~EffectProcessor() = default;

void EffectProcessor::processorLayoutsChanged()
{
    // A host changes the layout only while the processor is inactive.
    findChannelIndices();
}

void EffectProcessor::findChannelIndices()
{
    auto find = [this] (bool isInput, std::vector<ChannelIndices>& indices)
    {
        for (size_t bus = 0; bus < indices.size(); ++bus)
        {
            // Clamped to the two slots a table has. For example, a mono bus at buffer channel 3
            // gives indices {3, -1}.
            const int busChannels = std::min (getChannelCountOfBus (isInput, static_cast<int> (bus)), 2);
            for (int channel = 0; channel < 2; ++channel)
                indices[bus][static_cast<size_t> (channel)] =
                    channel < busChannels ? getChannelIndexInProcessBlockBuffer (isInput, static_cast<int> (bus), channel) : -1;
        }
    };

    find (true, inputChannelIndices);
    find (false, outputChannelIndices);
}

void EffectProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Denormals flushed for the block; a host that flushes already (most do) keeps its status
    // register untouched, which spares two writes to it per block.
    std::optional<juce::ScopedNoDenormals> noDenormals;
    // The scoped guard is created only when flushing is off, so the status register is restored
    // when the block ends.
    if (! juce::FloatVectorOperations::areDenormalsDisabled())
        noDenormals.emplace();

    updateTransport();

    const int totalSamples = buffer.getNumSamples();
    // The transport is still read for an empty block; only the processing is skipped.
    if (totalSamples <= 0)
        return;

    const int bufferChannels = buffer.getNumChannels();
    float* const* channels = buffer.getArrayOfWritePointers();
    // Both start positions are captured before the pieces run, so each piece's position is
    // computed from the block start rather than accumulated.
    const double startQuarterNotes = filterKernel.transport.positionInQuarterNotes;
    const double startSamples = filterKernel.transport.positionInSamples;

    // The kernel's buffers hold DSPKernel::maxBlockLength samples; a longer host block is
    // processed in consecutive pieces, each seeing the transport where that piece starts.
    for (int offset = 0; offset < totalSamples; offset += DSPKernel::maxBlockLength)
    {
        const int length = std::min (DSPKernel::maxBlockLength, totalSamples - offset);

        auto fillTables = [&] (const std::vector<ChannelIndices>& indices, std::vector<ChannelTable>& tables,
                               std::vector<float* const*>& kernelTables)
        {
            for (size_t bus = 0; bus < tables.size(); ++bus)
            {
                auto& table = tables[bus];
                for (size_t channel = 0; channel < table.size(); ++channel)
                {
                    const int index = indices[bus][channel];
                    // A missing channel, or an index past the buffer's channel count, gives the
                    // kernel nullptr. The offset moves the pointer to the start of this piece.
                    table[channel] = index >= 0 && index < bufferChannels ? channels[index] + offset : nullptr;
                }

                // The kernel receives a pointer into the member table, not a copy.
                kernelTables[bus] = table.data();
            }
        };

        fillTables (inputChannelIndices, inputChannelTables, filterKernel.inputChannels);
        fillTables (outputChannelIndices, outputChannelTables, filterKernel.outputChannels);

        // For a later piece the position moves on by offset samples. At 48000 Hz and 120 bpm, an
        // offset of 48000 samples adds 1 s × 120 / 60 = 2 quarter notes. Without a positive tempo
        // and sample rate, the quarter-note position stays at the block start.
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
