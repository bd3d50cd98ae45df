#pragma once

#include "ControlFixture.h"

#include "engine/DSPKernel.h"
#include "engine/ParameterList.h"
#include "engine/PluginProcessor.h"

// A small product made for the view tests: one parameter of each kind a control meets (a switch,
// an integer, floats with and without converters), two meters (one of four floats), and the
// sixteen levels and shapes of a curve sequencer.
namespace ViewParameter
{
    enum Index
    {
        power,      // switch
        steps,      // integer 0 .. 5
        cutoff,     // 20 .. 20000 Hz with the log-frequency converters
        mix,        // 0 .. 100 % without converters
        drive,      // -100 .. 100 %
        bias,       // -1 .. 1
        glowMeter,  // a meter of four floats: two wing values, two frequencies
        pulseMeter, // a meter of the usual two floats
        firstLevel, // Level1 .. Level16: 0 .. 1
        firstShape = firstLevel + 16, // Shape1 .. Shape16: integers 0 .. 4
        count = firstShape + 16
    };
}

class ViewParameterList : public ParameterList
{
public:
    ViewParameterList()
    {
        const auto ranges = buildParameterRangeTable();

        addParameter().setUp ("Power", ranges[1], 1.0f);
        addParameter().setUp ("Steps", ranges[27], 2.0f);
        addParameter().setUp ("Cutoff", ranges[20], 1000.0f);
        addParameter().setUp ("Mix", ranges[5], 50.0f);
        addParameter().setUp ("Drive", ranges[7], 0.0f);
        addParameter().setUp ("Bias", ranges[4], 0.0f);

        auto& glow = addParameter();
        glow.setUpMeter ("GlowMeter");
        glow.meterValueCount = 4;
        addParameter().setUpMeter ("PulseMeter");

        for (int i = 1; i <= 16; ++i)
            addParameter().setUp ("Level" + std::to_string (i), ranges[2], 0.5f);

        ParameterRange shapes;
        shapes.minimum = 0.0f;
        shapes.maximum = 4.0f;
        shapes.unit = ParameterUnit::integer;
        shapes.flags = ParameterFlags::discrete;

        for (int i = 1; i <= 16; ++i)
            addParameter().setUp ("Shape" + std::to_string (i), shapes, 0.0f);
    }
};

// The product's kernel: no signal path, only the meter buffers and a way to write them as the
// audio thread does.
class ViewKernel : public DSPKernel
{
public:
    ViewKernel() { setParameterList (std::make_unique<ViewParameterList>()); }

    void discreteParameterChanged (int, float) override {}
    void reset() override {}

    void writeMeterValue (int index, int channel, float value) noexcept { writeMeter (index, channel, value); }
};

// The product's processor: the kernel and a parameter tree over its parameter list.
class ViewProcessor : public juce::AudioProcessor
{
public:
    ViewProcessor()
        : juce::AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                 .withOutput ("Out", juce::AudioChannelSet::stereo())),
          valueTreeState (*this, nullptr, "Parameters", PluginProcessor::createParameterLayout (kernel.getParameters()))
    {
    }

    const juce::String getName() const override { return "Views"; }
    void prepareToPlay (double sampleRate, int) override { kernel.prepareToPlay (2, sampleRate); }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    ViewKernel kernel;
    juce::AudioProcessorValueTreeState valueTreeState;
};

// The window, mouse and delegate of ControlFixture, with the views built for the test product.
class ViewFixture : public ControlFixture
{
protected:
    ViewFixture() { product.prepareToPlay (44100.0, 512); }

    // The views leave the test product's tree before the product goes.
    ~ViewFixture() override
    {
        parent.removeAllChildren();
        controls.clear();
    }

    Parameter* viewParameter (int index) const
    {
        return product.kernel.getParameters()[static_cast<size_t> (index)].get();
    }

    HostParameter* viewHost (int index)
    {
        return findHostParameter (product.valueTreeState, juce::String (viewParameter (index)->id));
    }

    float viewValue (int index)
    {
        auto* p = viewHost (index);
        return p->convertFrom0to1 (p->getValue());
    }

    void setViewValue (int index, float value)
    {
        auto* p = viewHost (index);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    MeterBufferLookup productMeters()
    {
        return [this] (int index) { return product.kernel.meterBuffer (index); };
    }

    // The sequencer's linked parameters: levels 2 .. 16, then (withShapes) the 16 shapes.
    std::vector<Parameter*> sequencerLinks (bool withShapes) const
    {
        std::vector<Parameter*> linked;
        for (int i = 1; i < 16; ++i)
            linked.push_back (viewParameter (ViewParameter::firstLevel + i));
        if (withShapes)
            for (int i = 0; i < 16; ++i)
                linked.push_back (viewParameter (ViewParameter::firstShape + i));
        return linked;
    }

    // Attaches the view to the test product's tree, gives it the recording delegate and places
    // it in the window.
    template <typename View>
    View& placeView (std::unique_ptr<View> view, juce::Rectangle<int> bounds)
    {
        auto& v = *view;
        v.attach (product.valueTreeState);
        v.delegate = &delegate;
        parent.addAndMakeVisible (v);
        v.setBounds (bounds);
        controls.push_back (std::move (view));
        return v;
    }

    // Paints the component as the window would and returns the picture.
    static juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    ViewProcessor product;
};
