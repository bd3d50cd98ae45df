/*
 * Tests FlangerProcessor as a host sees it: the parameters it publishes and how their host
 * positions convert, the bus layouts it accepts, how prepareToPlay sets up the kernel, finite
 * output for blocks of any length, and that parameter changes reach the kernel's smoothers. Each
 * test builds its own processor with makeProcessor. The kernel's parameter list is compared with
 * the host parameters and with valueTreeState lookups by ID.
 */
#include "engine/dsp/flanger/FlangerParameterList.h"
#include "engine/flanger/FlangerProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    std::unique_ptr<FlangerProcessor> makeProcessor()
    {
        return std::make_unique<FlangerProcessor>();
    }

    // A layout with exactly one input bus and one output bus, built from the given channel sets.
    juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST (PluginProcessor, PublishesTheHostParametersOfTheListInOrder)
{
    auto processor = makeProcessor();
    const auto& hostParameters = processor->getParameters();
    const auto& list = processor->getKernel().getParameters();

    // Counts host parameters separately from the list, because meters are in the list but never
    // published.
    int host = 0;
    for (auto& p : list)
    {
        // A meter must have no host parameter at all.
        if (p->isMeter)
        {
            EXPECT_EQ (processor->valueTreeState.getParameter (p->id), nullptr) << p->id;
            continue;
        }

        ASSERT_LT (host, hostParameters.size());
        // The host order must match the list order with meters left out; index host only moves on
        // for published entries.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[host++]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (p->id);
        EXPECT_EQ (parameter->getParameterID(), juce::String (p->id));
        // The display name is the ID itself.
        EXPECT_EQ (parameter->getName (100), juce::String (p->id));
        EXPECT_EQ (parameter->getLabel(), juce::String());
        // Converting the default position back must give the list's default exactly, with no
        // tolerance.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), p->defaultValue);

        // The unit decides the JUCE type: integer and boolean units get their own classes, and
        // every other unit is a float parameter.
        if (p->unit == ParameterUnit::integer)
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr);
        else if (p->unit == ParameterUnit::boolean)
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
        else
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
    }

    // Both counts are 27, so every host parameter comes from the list and none comes from
    // elsewhere.
    EXPECT_EQ (host, 27);
    EXPECT_EQ (hostParameters.size(), 27);
}

TEST (PluginProcessor, ConvertsHostPositionsThroughTheParameterConverters)
{
    auto processor = makeProcessor();
    auto& state = processor->valueTreeState;

    auto* delay = state.getParameter ("DelayTime");
    // The middle host position is converted by each parameter's own converter. These are the plain
    // values expected at 0.5, within 0.01.
    EXPECT_NEAR (delay->convertFrom0to1 (0.5f), 2.575f, 0.01f);
    auto* frequency = state.getParameter ("InputFilterFrequency");
    EXPECT_NEAR (frequency->convertFrom0to1 (0.5f), 632.46f, 0.01f);
    auto* rate = state.getParameter ("LFOSyncRateA");
    // A sync rate of 4 is shown as the text "2/1".
    EXPECT_EQ (rate->getText (rate->convertTo0to1 (4.0f), 32), "2/1");
    auto* type = state.getParameter ("InputFilterType");
    // The filter type's default sits at position 0.
    EXPECT_EQ (type->getDefaultValue(), 0.0f);
}

TEST (PluginProcessor, ContinuousParametersHoldHundredthsAndTheirRangesEndsExactly)
{
    auto processor = makeProcessor();

    for (auto& p : processor->getKernel().getParameters())
    {
        // Only continuous float parameters are checked here; meters, integers and booleans are
        // skipped.
        if (p->isMeter || p->unit == ParameterUnit::integer || p->unit == ParameterUnit::boolean)
            continue;

        auto* parameter = processor->valueTreeState.getParameter (p->id);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (p->id);

        // Set as a host or the editor sets a plain value (through its 0..1 position), then read
        // back as a value and as text. Exactly, wherever a position gives the value: the
        // log-frequency pair works in single-precision notes, whose steps exceed 0.01 Hz from
        // about 13 kHz on, so there some hundredths lie between the values it gives.
        const auto expectHeld = [parameter] (float value)
        {
            // Goes through the 0..1 position, as a host would, and reads back the plain value the
            // parameter now holds.
            const float position = parameter->convertTo0to1 (value);
            parameter->setValueNotifyingHost (position);
            const float held = parameter->convertFrom0to1 (parameter->getValue());

            const auto text = parameter->getCurrentValueAsText();
            // The displayed text must parse back to exactly the same position.
            EXPECT_EQ (parameter->getValueForText (text), parameter->getValue()) << text;

            if (held == value)
                return;

            // When the value is not held exactly, the 16 nearest positions on each side are
            // searched. None of them may give the value, or a position that holds it exactly would
            // have been missed.
            float below = position, above = position;
            for (int step = 0; step < 16; ++step)
            {
                below = std::nextafter (below, 0.0f);
                above = std::nextafter (above, 1.0f);
                EXPECT_NE (parameter->convertFrom0to1 (below), value) << "a position gives it, yet " << held << " is held";
                EXPECT_NE (parameter->convertFrom0to1 (above), value) << "a position gives it, yet " << held << " is held";
            }

            // Otherwise the held value may differ only by about one hundredth.
            EXPECT_NEAR (held, value, 0.015f) << "a neighbouring hundredth";
        };

        // Both ends of the range must be held exactly.
        expectHeld (p->minimum);
        expectHeld (p->maximum);

        // Every hundredth of the small ranges; a stride through the wide ones.
        const auto first = static_cast<int> (std::ceil (p->minimum * 100.0f));
        const auto last = static_cast<int> (std::floor (p->maximum * 100.0f));
        // Caps the walk at about 5000 checks. A span of 2,000,000 hundredths gives stride 400.
        const int stride = std::max (1, (last - first) / 5000);
        for (int k = first; k <= last; k += stride)
            expectHeld (juce::String (k / 100.0, 2).getFloatValue());
    }
}

TEST (PluginProcessor, AcceptsOnlyMatchingMonoAndStereoLayouts)
{
    auto processor = makeProcessor();
    using Set = juce::AudioChannelSet;

    // Only equal mono or equal stereo input and output are expected to pass; mixed, surround and
    // disabled layouts must be refused.
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor->isBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (PluginProcessor, PreparesTheKernelForTheOutputLayout)
{
    auto processor = makeProcessor();
    using Set = juce::AudioChannelSet;

    ASSERT_TRUE (processor->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    // 959 samples at 48 kHz and 881 at 44.1 kHz are each one less than 20 ms of samples (960 and
    // 882).
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->getKernel().channelCount, 1);
    EXPECT_EQ (processor->getKernel().getRampSamples(), 959u);

    // A second layout change and prepare must switch the channel count and the ramp length.
    ASSERT_TRUE (processor->setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));
    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (processor->getKernel().channelCount, 2);
    EXPECT_EQ (processor->getKernel().getRampSamples(), 881u);
}

TEST (PluginProcessor, ReportsItsFixedIdentity)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "KOVRIN Flanger");
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    // A zero tail would let a host cut off the feedback's ring-out.
    EXPECT_GT (processor->getTailLengthSeconds(), 0.0) << "the feedback rings on (measured in the host tests)";
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getProgramName (0), "Default");
}

TEST (PluginProcessor, ProcessesBlocksOfAnyLength)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;

    // Covers zero, one, and either side of 4096.
    for (int length : { 0, 1, 4095, 4096, 4097, 10000 })
    {
        // The backing buffer has at least one sample, so a zero-length block can still point at
        // real channels.
        juce::AudioBuffer<float> buffer (2, std::max (length, 1));
        buffer.clear();
        // The block uses the buffer's channel pointers with the requested length and owns no
        // memory.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, length);
        processor->processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (channel, i))) << length;
    }
}

TEST (PluginProcessor, RoutesEveryHostParameterChangeToTheKernel)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (44100.0, 64);
    auto& kernel = processor->getKernel();
    auto& list = kernel.getParameters();

    auto* wet = processor->valueTreeState.getParameter ("DryWet");
    // The change is only expected in the kernel after the next processBlock.
    wet->setValueNotifyingHost (wet->convertTo0to1 (25.0f));

    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    // After a 1000-sample block at 44.1 kHz the ramp has finished, since it is 881 samples long,
    // so remaining is 0.
    EXPECT_FLOAT_EQ (list[FlangerParameter::dryWet]->smoother->target, 25.0f);
    EXPECT_EQ (list[FlangerParameter::dryWet]->smoother->remaining, 0u);

    // A value set without its listeners, as the VST3 client sets automation, reaches the kernel too.
    auto* width = processor->valueTreeState.getParameter ("Width");
    // setValue notifies no listeners. The kernel still gets the new target after the next block,
    // so values must be read from the parameters themselves, not only from listener calls.
    width->setValue (width->convertTo0to1 (0.5f));
    processor->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (list[FlangerParameter::width]->smoother->target, 0.5f);
}
