#include "ControlFixture.h"

#include "controls/containers/FilterContainer.h"
#include "controls/containers/OnOffContainer.h"
#include "controls/views/PeakMeterContainer.h"
#include "controls/containers/RadioContainer.h"
#include "controls/containers/SliderContainer.h"


using FP = FlangerParameter::Index;

// Controls are built, ticked, painted and destroyed while another thread keeps changing every
// host parameter, as host automation does on the audio thread.
TEST_F (ControlFixture, ParameterStormWhileControlsComeAndGo)
{
    processor.prepareToPlay (44100.0, 512);

    ParameterStorm storm (processor);

    for (int round = 0; round < 40; ++round)
    {
        std::vector<std::unique_ptr<UIContainer>> built;
        built.push_back (std::make_unique<SliderContainer> (parameter (FP::dryWet), "Dry/Wet", std::vector<std::string> {}));
        built.push_back (std::make_unique<KnobContainer> (parameter (FP::delayTime), "Time", std::vector<std::string> {}));
        built.push_back (std::make_unique<RadioContainer> (parameter (FP::lfoTypeA), "Shape",
                                                           std::vector<std::string> { "sin", "tri", "saw", "isaw", "sqr", "rand" }));
        built.push_back (std::make_unique<RadioContainer> (parameter (FP::inputFilterType), "Type",
                                                           std::vector<std::string> { "lowshelf", "hipass" }));
        built.push_back (std::make_unique<OnOffContainer> (parameter (FP::inputFilterType), "", std::vector<std::string> {}));
        built.push_back (std::make_unique<FilterContainer> (parameter (FP::inputFilterFrequency),
                                                            parameter (FP::inputFilterResonance), "Filter"));
        auto meter = std::make_unique<PeakMeterContainer> (parameter (FP::lfoAMeter), "");
        meter->meterLookup = kernelMeters();
        built.push_back (std::move (meter));

        exercise (built, processor.valueTreeState, { 0, 0, 120, 200 });

        // Let the attachments' asynchronous updates run now and then.
        if (round % 8 == 0)
            drainMessages();

        built.clear();
    }

    drainMessages();
    SUCCEED();
}

// A parameter the tree does not publish (a meter has no host parameter) leaves every control
// unbound: clicks, drags, ticks and paints change nothing and never reach a host parameter.
TEST_F (ControlFixture, ControlsWithoutAHostParameterStayUnbound)
{
    auto* unpublished = parameter (FP::lfoAMeter);
    ASSERT_EQ (findHostParameter (processor.valueTreeState, juce::String (unpublished->id)), nullptr);

    auto& slider = place (std::make_unique<KnobContainer> (unpublished, "A", std::vector<std::string> {}), { 0, 0, 100, 150 });
    auto& radio = place (std::make_unique<RadioContainer> (unpublished, "B", std::vector<std::string> { "x", "y" }),
                         { 100, 0, 100, 150 });
    auto& onOff = place (std::make_unique<OnOffContainer> (unpublished, "C", std::vector<std::string> {}), { 200, 0, 100, 150 });
    auto& pad = place (std::make_unique<FilterContainer> (unpublished, parameter (FP::inputFilterResonance), "D"),
                       { 300, 0, 200, 150 });

    EXPECT_EQ (slider.attachment, nullptr);
    EXPECT_EQ (radio.hostParameter, nullptr);
    EXPECT_EQ (onOff.attachment, nullptr);
    EXPECT_EQ (pad.xHostParameter, nullptr);

    const float resonance = plainValue (FP::inputFilterResonance);
    click (*radio.buttons[1], { 5, 5 });
    radio.timerCallback();
    press (pad, { 100, 60 });
    drag (pad, { 150, 149 });
    release (pad, { 150, 149 });
    pad.needsRepaint = true;
    pad.timerCallback();

    for (auto* control : std::initializer_list<juce::Component*> { &slider, &radio, &onOff, &pad })
        snapshot (*control);

    // Only the axis that has a host parameter moves.
    EXPECT_NE (plainValue (FP::inputFilterResonance), resonance);
    EXPECT_TRUE (pad.curve.isEmpty());
}
