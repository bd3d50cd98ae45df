#pragma once

#include "ControlFixture.h"

#include "engine/ParameterList.h"
#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The library's controls on a parameter list of their own, not the flanger's: a switch, a switch
// made of a plain float, an integer choice, floats with converters (note-domain frequencies) and
// without them (decibels, plain levels), and a meter.
namespace TestParameter
{
    enum Index : int
    {
        lowPassCutoff = 0,  // 20..20000 Hz, note-domain converters, 8000
        lowPassResonance,   // -24..24 dB, no converters, 0
        lowPassOn,          // switch, on
        highPassCutoff,     // 20..20000 Hz, 100
        highPassResonance,  // -24..24 dB, 0
        highPassOn,         // switch, on
        levelA,             // 0..1, 0.25
        levelB,             // 0..1, 0.25
        levelC,             // 0..1, 0.25
        choice,             // integer 0..2, 1
        momentary,          // 0..1, 0
        gain,               // -24..24 dB, 0
        softSwitch,         // 0..1 used as a switch, 0.3
        meter,
        count
    };
}

class TestParameterList : public ParameterList
{
public:
    TestParameterList()
    {
        const auto ranges = buildParameterRangeTable();
        const auto add = [this, &ranges] (const char* id, size_t row, float defaultValue)
        {
            addParameter().setUp (id, ranges[row], defaultValue);
        };

        add ("LowPassCutoff", 20, 8000.0f);
        add ("LowPassResonance", 18, 0.0f);
        add ("LowPassOn", 0, 1.0f);
        add ("HighPassCutoff", 20, 100.0f);
        add ("HighPassResonance", 18, 0.0f);
        add ("HighPassOn", 0, 1.0f);
        add ("LevelA", 2, 0.25f);
        add ("LevelB", 2, 0.25f);
        add ("LevelC", 2, 0.25f);
        add ("Choice", 36, 1.0f);
        add ("Momentary", 2, 0.0f);
        add ("Gain", 18, 0.0f);
        add ("SoftSwitch", 2, 0.3f);
        addParameter().setUpMeter ("Meter");
    }
};

// Publishes the test list's host parameters exactly as a product's processor does.
class TestParameterProcessor : public juce::AudioProcessor
{
public:
    TestParameterProcessor() : tree (*this, nullptr, "Parameters", PluginProcessor::createParameterLayout (parameters)) {}

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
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

    TestParameterList parameters;
    juce::AudioProcessorValueTreeState tree;
};

// The control fixture's window, mouse and delegate, with controls bound to the test tree.
class TestTreeFixture : public ControlFixture
{
protected:
    ~TestTreeFixture() override
    {
        // The controls go before the tree they are bound to.
        parent.removeAllChildren();
        controls.clear();
    }

    Parameter* testParameter (int index) const
    {
        return testProcessor.parameters[static_cast<size_t> (index)].get();
    }

    std::vector<Parameter*> testParameters (std::initializer_list<int> indices) const
    {
        std::vector<Parameter*> result;
        for (int index : indices)
            result.push_back (testParameter (index));
        return result;
    }

    HostParameter* testHost (int index)
    {
        return findHostParameter (testProcessor.tree, juce::String (testParameter (index)->id));
    }

    float testValue (int index)
    {
        auto* p = testHost (index);
        return p->convertFrom0to1 (p->getValue());
    }

    void setTestValue (int index, float value)
    {
        auto* p = testHost (index);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Attaches the control to the test tree, gives it the recording delegate and places it.
    template <typename Control>
    Control& placeOnTestTree (std::unique_ptr<Control> control, juce::Rectangle<int> bounds)
    {
        auto& c = *control;
        c.attach (testProcessor.tree);
        c.delegate = &delegate;
        parent.addAndMakeVisible (c);
        c.setBounds (bounds);
        controls.push_back (std::move (control));
        return c;
    }

    static juce::Colour pixel (juce::Component& component, int x, int y)
    {
        return snapshot (component).getPixelAt (x, y);
    }

    TestParameterProcessor testProcessor;
};
