/*
 * Constructs the flanger plug-in processor: an EffectProcessor with a stereo input and a stereo
 * output, which owns a new FlangerDSPKernel and is given product details for its presets.
 */
#include "FlangerProcessor.h"

#include "engine/dsp/flanger/FlangerDSPKernel.h"

#include <KovrinPresets.h>

namespace
{
    // Fills the product details: display name, preset file extension, identifier, default preset
    // name and the factory preset archive's bytes and size.
    PluginProcessor::ProductInfo flangerInfo()
    {
        PluginProcessor::ProductInfo info;
        info.name = "KOVRIN Flanger";
        info.presetExtension = "fgprs";
        info.productIdentifier = "kvrnflanger";
        info.defaultPresetName = "4bars";
        info.factoryArchiveData = KovrinPresets::FactoryPresets_zip;
        info.factoryArchiveSize = static_cast<size_t> (KovrinPresets::FactoryPresets_zipSize);
        return info;
    }
}

// The true argument enables each bus by default.
FlangerProcessor::FlangerProcessor()
    : EffectProcessor (BusesProperties()
                           .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true), std::make_unique<FlangerDSPKernel>(), flangerInfo())
{
}

FlangerProcessor::~FlangerProcessor() = default;
