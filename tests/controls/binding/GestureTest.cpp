#include "ControlFixture.h"
#include "HostRecorder.h"

#include "controls/containers/FilterContainer.h"
#include "controls/containers/RadioContainer.h"

using FP = FlangerParameter::Index;

// Hosts record touch and latch automation only inside a gesture; every edit the controls make
// themselves (radio clicks, pad drags) is bracketed, and an edit that changes nothing sends nothing.
TEST_F (ControlFixture, ControlEditsReachTheHostInsideGestures)
{
    auto& radio = place (std::make_unique<RadioContainer> (parameter (FP::lfoTypeA), "Shape",
                                                           std::vector<std::string> { "sin", "tri", "saw" }),
                         { 0, 0, 100, 130 });
    auto& pad = place (std::make_unique<FilterContainer> (parameter (FP::inputFilterFrequency),
                                                          parameter (FP::inputFilterResonance), "Filter"),
                       { 120, 0, 440, 233 });
    auto& xy = place (std::make_unique<XYControlContainer> (parameter (FP::dryWet), parameter (FP::delayFeedback), "XY"),
                      { 0, 240, 200, 170 });

    setPlainValue (FP::lfoTypeA, 0.0f);

    {
        HostEventRecorder shape (*host (FP::lfoTypeA));
        click (*radio.buttons[2], { 5, 5 });
        EXPECT_EQ (shape.events, "[v]") << "a click on another button";
        EXPECT_EQ (plainValue (FP::lfoTypeA), 2.0f);
    }
    {
        HostEventRecorder shape (*host (FP::lfoTypeA));
        click (*radio.buttons[2], { 5, 5 });
        EXPECT_EQ (shape.events, "") << "a click on the button already on";
    }
    {
        HostEventRecorder frequency (*host (FP::inputFilterFrequency));
        HostEventRecorder resonance (*host (FP::inputFilterResonance));
        const int T = pad.titleHeight;
        press (pad, { 100, T + 50 });
        EXPECT_EQ (frequency.events, "[v");
        drag (pad, { 300, T + 120 });
        drag (pad, { 320, T + 130 });
        release (pad, { 320, T + 130 });
        EXPECT_EQ (frequency.events, "[v]") << "one gesture from press to release";
        EXPECT_EQ (resonance.events, "[v]");
    }
    {
        // A pad that is not latched returns to its minima inside the same gesture.
        HostEventRecorder wet (*host (FP::dryWet));
        press (xy, { 150, xy.titleHeight + 20 });
        release (xy, { 150, xy.titleHeight + 20 });
        EXPECT_EQ (wet.events, "[v]");
        EXPECT_EQ (plainValue (FP::dryWet), 0.0f);
    }
    {
        // A pad destroyed in the middle of a drag still ends its gestures.
        HostEventRecorder resonance (*host (FP::inputFilterResonance));
        press (pad, { 50, pad.titleHeight + 10 });
        destroy (pad);
        EXPECT_EQ (resonance.events, "[v]");
    }
}
