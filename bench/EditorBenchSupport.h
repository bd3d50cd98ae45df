#pragma once

#include "editor/flanger/FlangerEditor.h"
#include "engine/flanger/FlangerProcessor.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace EditorBench
{
    // A block of noise through the processor, as a host's audio callback gives it.
    inline void processBlock (juce::AudioProcessor& processor, juce::Random& random)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

        processor.processBlock (buffer, midi);
    }

    // A prepared flanger with a second of audio behind it, so the meters have values.
    inline std::unique_ptr<FlangerProcessor> makeProcessor()
    {
        auto processor = std::make_unique<FlangerProcessor>();
        processor->prepareToPlay (44100.0, 512);

        juce::Random random (1);
        for (int block = 0; block < 86; ++block)
            processBlock (*processor, random);

        return processor;
    }

    // The flanger's editor as the processor makes it, except that its new-version check asks a
    // port of 127.0.0.1 that refuses at once: benchmarks never reach the network.
    inline std::unique_ptr<juce::AudioProcessorEditor> openEditor (FlangerProcessor& processor)
    {
        static const RefusingLoopbackPort port;
        return std::make_unique<FlangerEditor> (processor, port.address());
    }

    // Paints the whole editor into an image, as a window's full repaint does.
    inline void paintFullFrame (juce::Component& editor, juce::Image& image)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}
