#pragma once

#include "tests/support/LoopbackServer.h"

#include "tests/controls/ControlFixture.h"

#include "editor/flanger/FlangerEditor.h"

#include <memory>

// A prepared flanger processor whose editor opens in the fixture's window on the virtual display,
// as a host puts it in its own window. Its version check asks a port of 127.0.0.1 that refuses,
// unless a test points it at a server of its own.
class EditorFixture : public ControlFixture
{
protected:
    EditorFixture()
    {
        processor.prepareToPlay (44100.0, 512);
    }

    ~EditorFixture() override
    {
        closeEditor();
    }

    FlangerEditor& openEditor()
    {
        closeEditor();
        editor = std::make_unique<FlangerEditor> (processor, makerWebsite);
        parent.setSize (editor->getWidth(), editor->getHeight());
        parent.addAndMakeVisible (*editor);
        return *editor;
    }

    // The host's window follows the editor's size (the value texts scale with the window).
    void resizeEditor (int width, int height)
    {
        editor->setSize (width, height);
        parent.setSize (editor->getWidth(), editor->getHeight());
    }

    void closeEditor()
    {
        editor.reset();
    }

    UIContainer& controlOf (int index)
    {
        auto* control = editor->controlAt (index);
        EXPECT_NE (control, nullptr) << "no control for parameter " << index;
        return *control;
    }

    // One tick of every timer of the component and its children, as the timer thread would
    // deliver them: radio groups show their values, meters and pads take their changes.
    static void tickTimers (juce::Component& component)
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (&component))
            timer->timerCallback();

        for (auto* child : component.getChildren())
            tickTimers (*child);
    }

    // Runs the processor over a second of noise, so the meters have values to show.
    void runAudio (int blocks = 86)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);

        for (int block = 0; block < blocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

            processor.processBlock (buffer, midi);
        }
    }

    // The preset name the header shows.
    juce::String shownName() const { return editor->design->header->presetNameButton.getButtonText(); }

    // A host state of the current sound whose preset name is the given one.
    juce::MemoryBlock stateNamed (const juce::String& presetName)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return withPresetName (state, presetName);
    }

    // The same host state with another preset name in it.
    static juce::MemoryBlock withPresetName (const juce::MemoryBlock& state, const juce::String& presetName)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_NE (xml, nullptr);
        if (xml == nullptr)
            return {};

        xml->setAttribute ("PresetName", presetName);
        juce::MemoryBlock renamed;
        juce::AudioProcessor::copyXmlToBinary (*xml, renamed);
        return renamed;
    }

    // The component's bounds in the editor's coordinates.
    juce::Rectangle<int> boundsInEditor (juce::Component& component)
    {
        return editor->getLocalArea (component.getParentComponent(), component.getBounds());
    }

    RefusingLoopbackPort refusingPort;
    juce::String makerWebsite = refusingPort.address();
    std::unique_ptr<FlangerEditor> editor;
};
