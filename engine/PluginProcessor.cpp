#include "PluginProcessor.h"

#include "VectorOps.h"

namespace
{
    juce::NormalisableRange<float> rangeWithConverters (const Parameter& p)
    {
        const float minimum = p.minimum;
        const float maximum = p.maximum;
        const auto from = p.from0to1;
        const auto to = p.to0to1;

        juce::NormalisableRange<float> range (
            minimum, maximum,
            [from] (float start, float end, float x) { return from (start, end, x); },
            [to] (float start, float end, float value) { return to (start, end, value); });
        range.interval = 0.01f;
        return range;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeHostParameter (const Parameter& p)
    {
        const juce::ParameterID id { juce::String (p.id), 1 };
        const juce::String name (p.id);

        if (p.unit == ParameterUnit::integer)
        {
            auto attributes = juce::AudioParameterIntAttributes().withLabel ({});
            if (p.valueText != nullptr)
            {
                const auto text = p.valueText;
                attributes = attributes.withStringFromValueFunction ([text] (int value, int) { return juce::String (text (value)); });
            }

            return std::make_unique<juce::AudioParameterInt> (id, name, static_cast<int> (p.minimum), static_cast<int> (p.maximum),
                                                              static_cast<int> (p.defaultValue), attributes);
        }

        if (p.unit == ParameterUnit::boolean)
            return std::make_unique<juce::AudioParameterBool> (id, name, p.defaultValue != 0.0f,
                                                               juce::AudioParameterBoolAttributes().withLabel ({}));

        const auto range = p.hasConverters() ? rangeWithConverters (p)
                                             : juce::NormalisableRange<float> (p.minimum, p.maximum, 0.01f, 1.0f);

        return std::make_unique<juce::AudioParameterFloat> (id, name, range, p.defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel ({}));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout (const ParameterList& parameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto& parameter : parameters)
        if (! parameter->isMeter)
            layout.add (makeHostParameter (*parameter));

    return layout;
}

PluginProcessor::PluginProcessor (const BusesProperties& buses, std::unique_ptr<DSPKernel> productKernel, ProductInfo info)
    : juce::AudioProcessor (buses),
      kernel (std::move (productKernel)),
      product (std::move (info)),
      presetExtension (product.presetExtension),
      valueTreeState (*this, nullptr, "Parameters", createParameterLayout (kernel->getParameters())),
      productIdentifier (product.productIdentifier),
      defaultPresetName (product.defaultPresetName)
{
    for (auto& parameter : kernel->getParameters())
    {
        if (parameter->isMeter)
            continue;

        valueTreeState.addParameterListener (juce::String (parameter->id), this);
        kernel->setParameter (static_cast<uint64_t> (parameter->index), parameter->defaultValue, kernel->getRampSamples());
    }

    defaultState = valueTreeState.copyState();
}

PluginProcessor::~PluginProcessor()
{
    for (auto& parameter : kernel->getParameters())
        if (! parameter->isMeter)
            valueTreeState.removeParameterListener (juce::String (parameter->id), this);
}

const juce::String PluginProcessor::getName() const
{
    return juce::String (product.name);
}

bool PluginProcessor::hasEditor() const
{
    return false;
}

const juce::String PluginProcessor::getProgramName (int)
{
    // One program; hosts and validators reject a program without a name.
    return "Default";
}

void PluginProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void PluginProcessor::setStateInformation (const void*, int)
{
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layout.getMainInputChannelSet() == output;
}

void PluginProcessor::prepareToPlay (double sampleRate, int)
{
    const auto* output = getBus (false, 0);
    const int channels = output != nullptr ? output->getNumberOfChannels() : 0;

    vectorInit();
    kernel->diceRandom.seedFromClock();
    kernel->prepareToPlay (channels, sampleRate);

    if (! defaultPresetLoaded)
    {
        // The default preset is loaded here once the preset store exists.
        defaultPresetLoaded = true;
    }
}

void PluginProcessor::updateTransport()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    const auto position = head->getPosition();
    if (! position.hasValue())
        return;

    auto& transport = kernel->transport;

    if (const auto bpm = position->getBpm())
        transport.tempo = *bpm;

    if (const auto signature = position->getTimeSignature())
    {
        transport.timeSignatureNumerator = static_cast<double> (signature->numerator);
        transport.timeSignatureDenominator = signature->denominator;
    }

    if (const auto quarterNotes = position->getPpqPosition())
        transport.positionInQuarterNotes = *quarterNotes;

    transport.playing = position->getIsPlaying();

    if (const auto samples = position->getTimeInSamples())
        transport.positionInSamples = static_cast<double> (*samples);

    if (const auto loop = position->getLoopPoints())
    {
        transport.loopStartInQuarterNotes = loop->ppqStart;
        transport.loopEndInQuarterNotes = loop->ppqEnd;
    }
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    updateTransport();
}

void PluginProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    // May run on the audio thread: compare in place rather than building a std::string.
    for (auto& parameter : kernel->getParameters())
        if (! parameter->isMeter && parameterId == parameter->id.c_str())
            kernel->setParameter (static_cast<uint64_t> (parameter->index), newValue, kernel->getRampSamples());
}
