#pragma once

#include "DSPKernel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

// The product-independent face of a plug-in towards the host: owns the kernel and the parameter
// tree built from the kernel's parameter list, and hands every parameter change to the kernel.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener
{
public:
    struct ProductInfo
    {
        std::string name;
        std::string presetExtension;
        std::string productIdentifier;
        std::string defaultPresetName;
    };

    PluginProcessor (const BusesProperties& buses, std::unique_ptr<DSPKernel> kernel, ProductInfo info);
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    bool hasEditor() const override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    virtual bool hasBottomStrip() const { return false; }

    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // The host parameters built from a kernel's parameter list: meters left out, list order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const ParameterList& parameters);

    DSPKernel& getKernel() const noexcept { return *kernel; }

    // Copies the host's position into the kernel's transport; a field the host leaves out keeps
    // its previous value.
    void updateTransport();

protected:
    std::unique_ptr<DSPKernel> kernel;

public:
    const ProductInfo product;
    const std::string presetExtension;
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::ValueTree defaultState;
    const std::string productIdentifier;
    const std::string defaultPresetName;
    bool defaultPresetLoaded = false;

    // Editor state kept while the editor is closed.
    int selectedPage = 0;
    bool editorSizeSaved = false;
    float editorWidth = -1.0f;
    float editorHeight = -1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
