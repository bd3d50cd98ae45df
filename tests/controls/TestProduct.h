#pragma once

#include "ControlFixture.h"

#include "engine/dsp/DSPKernel.h"
#include "engine/dsp/ParameterList.h"
#include "engine/PluginProcessor.h"
#include "tests/support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A product made for the library's tests: a kernel with no signal path over a parameter list of
// the test's own (only its meter buffers, written here as the audio thread would).
class TestKernel : public DSPKernel
{
public:
    explicit TestKernel (std::unique_ptr<ParameterList> list) { setParameterList (std::move (list)); }

    void discreteParameterChanged (int, float) override {}
    void reset() override {}

    void writeMeterValue (int index, int channel, float value) noexcept { writeMeter (index, channel, value); }
};

// The product's processor: the kernel and a parameter tree over its list, published exactly as a
// product's processor publishes them.
class TestProductProcessor : public BareProcessor
{
public:
    explicit TestProductProcessor (std::unique_ptr<ParameterList> list)
        : BareProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                          .withOutput ("Out", juce::AudioChannelSet::stereo())),
          kernel (std::move (list)),
          valueTreeState (*this, nullptr, "Parameters", PluginProcessor::createParameterLayout (kernel.getParameters()))
    {
    }

    const juce::String getName() const override { return "Test product"; }
    void prepareToPlay (double sampleRate, int) override { kernel.prepareToPlay (2, sampleRate); }

    TestKernel kernel;
    juce::AudioProcessorValueTreeState valueTreeState;
};

// The window, mouse and delegate of ControlFixture, with controls built for a test product whose
// parameter list is List.
template <typename List>
class TestProductFixture : public ControlFixture
{
protected:
    TestProductFixture() { product.prepareToPlay (44100.0, 512); }

    TestProductProcessor product { std::make_unique<List>() };

    // The controls leave the product's tree before the product goes.
    ~TestProductFixture() override
    {
        parent.removeAllChildren();
        controls.clear();
    }

    Parameter* productParameter (int index) const
    {
        return product.kernel.getParameters()[static_cast<size_t> (index)].get();
    }

    std::vector<Parameter*> productParameters (std::initializer_list<int> indices) const
    {
        std::vector<Parameter*> result;
        for (int index : indices)
            result.push_back (productParameter (index));
        return result;
    }

    HostParameter* productHost (int index)
    {
        return findHostParameter (product.valueTreeState, juce::String (productParameter (index)->id));
    }

    float productValue (int index)
    {
        auto* p = productHost (index);
        return p->convertFrom0to1 (p->getValue());
    }

    void setProductValue (int index, float value)
    {
        auto* p = productHost (index);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    MeterBufferLookup productMeters()
    {
        return [this] (int index) { return product.kernel.meterBuffer (index); };
    }

    // Attaches the control to the product's tree, gives it the recording delegate and places it.
    template <typename Control>
    Control& placeOnProduct (std::unique_ptr<Control> control, juce::Rectangle<int> bounds)
    {
        return place (std::move (control), bounds, product.valueTreeState);
    }
};
