/*
 * Tests SliderContainer and KnobContainer on flanger parameters: the narrow layout, dragging to
 * set the host value, host changes reaching the slider, value labels, the bar's painted fill and
 * the knob's ring. The fixture's place puts a control in its parent, and plainValue and
 * setPlainValue read and write parameters in plain units. The painting tests read pixels from
 * snapshots and allow for antialiasing through the coloursNear tolerances.
 */
#include "ControlFixture.h"

#include "controls/containers/SliderContainer.h"

#include <cmath>

using FP = FlangerParameter::Index;

TEST_F (ControlFixture, NarrowSliderIsTitleWidthNarrowerAndCentred)
{
    auto control = std::make_unique<SliderContainer> (parameter (FP::dryWet), "", std::vector<std::string> {});
    control->showTitle = false;
    control->narrow = true;
    auto& c = place (std::move (control), { 0, 0, 80, 200 });

    // The top 24 pixels stay reserved even with the title hidden. Narrow trims 18 pixels off the
    // width, 9 on each side, so 80 becomes 62 starting at x 9.
    EXPECT_EQ (c.slider->getBounds(), juce::Rectangle<int> (9, 24, 62, 176));

    c.narrow = false;
    c.resized();
    EXPECT_EQ (c.slider->getBounds(), juce::Rectangle<int> (0, 24, 80, 176));
}

TEST_F (ControlFixture, DraggingAKnobSetsTheHostParameterAndARightDragDoesNot)
{
    auto& knob = place (std::make_unique<KnobContainer> (parameter (FP::lfoDepthA), "Depth", std::vector<std::string> {}),
                        { 0, 0, 120, 160 });
    auto& slider = *knob.slider;

    // A new processor holds the default preset's depth.
    const float start = plainValue (FP::lfoDepthA);
    EXPECT_FLOAT_EQ (static_cast<float> (slider.getValue()), start);

    const juce::Point<int> centre { slider.getWidth() / 2, slider.getHeight() / 2 };

    // A right-button drag must leave the value alone and open the editor once instead.
    press (slider, centre, true);
    drag (slider, centre.translated (0, -60), true);
    release (slider, centre.translated (0, -60));
    EXPECT_FLOAT_EQ (plainValue (FP::lfoDepthA), start);
    EXPECT_EQ (delegate.calls.size(), 1u);

    // The left drag goes up 60 pixels in two steps, which must raise the depth by more than 5
    // plain units, and host and slider must agree afterwards.
    press (slider, centre);
    drag (slider, centre.translated (0, -30));
    drag (slider, centre.translated (0, -60));
    release (slider, centre.translated (0, -60));
    EXPECT_GT (plainValue (FP::lfoDepthA), start + 5.0f);
    EXPECT_FLOAT_EQ (plainValue (FP::lfoDepthA), static_cast<float> (slider.getValue()));
}

TEST_F (ControlFixture, HostChangesReachTheSlider)
{
    auto& c = place (std::make_unique<SliderContainer> (parameter (FP::dryWet), "Dry/Wet", std::vector<std::string> {}),
                     { 0, 0, 80, 300 });
    // A host-side write must show up in the slider's value and in its percentage text.
    setPlainValue (FP::dryWet, 25.0f);
    EXPECT_NEAR (c.slider->getValue(), 25.0, 1.0e-3);
    EXPECT_EQ (c.lookAndFeel.valueText (*c.slider), "25%");
}

TEST_F (ControlFixture, ValueLabelsNameTheTruncatedValueAndFallBackToTheHostText)
{
    auto& c = place (std::make_unique<KnobContainer> (parameter (FP::width), "Width",
                                                      std::vector<std::string> { "A", "B", "C" }),
                     { 0, 0, 100, 100 });
    auto& slider = *c.slider;

    // Width runs from -1 to 1: the value truncates toward zero (so -0.5 also names label 0), and
    // an index outside the labels falls back to the number.
    slider.setValue (0.9, juce::sendNotificationSync);
    EXPECT_EQ (c.lookAndFeel.valueText (slider), "A");
    slider.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (c.lookAndFeel.valueText (slider), "B");
    slider.setValue (-0.5, juce::sendNotificationSync);
    EXPECT_EQ (c.lookAndFeel.valueText (slider), "A");
    slider.setValue (-1.0, juce::sendNotificationSync);
    EXPECT_EQ (c.lookAndFeel.valueText (slider), "-1.0");

    // Fixed text overrides both the labels and the number.
    c.lookAndFeel.fixedText = "FIXED";
    EXPECT_EQ (c.lookAndFeel.valueText (slider), "FIXED");
}

TEST_F (ControlFixture, BarSliderFillsFromTheValueDownInTheControlColourAndDimsToFaintAlpha)
{
    const auto colour = juce::Colour (0xff00b8f8);
    auto& c = place (std::make_unique<SliderContainer> (parameter (FP::dryWet), "Dry/Wet", std::vector<std::string> {}),
                     { 0, 0, 80, 233 });
    c.setColour (colour);
    setPlainValue (FP::dryWet, 50.0f);

    auto image = snapshot (*c.slider);
    // The 233-pixel control leaves 200 for the bar under a 33-pixel title, so a value of 50 puts
    // the fill's top at y 100.
    const int h = c.slider->getHeight(); // 200
    ASSERT_EQ (h, 200);

    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 0), juce::Colours::white));         // frame
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 60), juce::Colours::transparentBlack, 0)); // above the value
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 101), colour, 4));                   // top of the gradient
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 198), colour.withAlpha ((juce::uint8) 0x99), 6));

    // Dimming lowers the gradient from full alpha and 0x99 down to 0x66 and 0x1a, but the white
    // frame stays.
    c.setDimmed (true);
    image = snapshot (*c.slider);
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 101), colour.withAlpha ((juce::uint8) 0x66), 6));
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 198), colour.withAlpha ((juce::uint8) 0x1a), 12));
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 0), juce::Colours::white));
}

TEST_F (ControlFixture, KnobRingOpensTowardsTheValueAngle)
{
    const auto colour = juce::Colour (0xff00b8f8);
    auto control = std::make_unique<KnobContainer> (parameter (FP::lfoDepthA), "", std::vector<std::string> {});
    control->showTitle = false;
    control->titleHeight = 0;
    auto& c = place (std::move (control), { 0, 0, 100, 100 });
    c.setColour (colour);

    // The ring's opening faces the value: 36 degrees past straight down at either end.
    const struct { float value; float openAngle; float closedAngle; } cases[] = {
        { 0.0f, 1.2f, 0.2f },
        { 100.0f, 2.8f, 1.8f },
    };

    for (const auto& k : cases)
    {
        setPlainValue (FP::lfoDepthA, k.value);
        const auto image = snapshot (*c.slider);

        // Half of the 99-pixel ring width checked at the end.
        const float r = 49.5f;
        auto alphaAt = [&] (float turns)
        {
            const float angle = turns * juce::MathConstants<float>::pi;
            // Subtracting 0.5 turns a pixel-centre coordinate into the index of the pixel that
            // holds it.
            const int x = juce::roundToInt (50.0f + r * std::sin (angle) - 0.5f);
            const int y = juce::roundToInt (50.0f - r * std::cos (angle) - 0.5f);
            // Taking the highest alpha in a 3 x 3 block allows for rounding and antialiasing at
            // the edge of the stroke.
            int best = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    best = juce::jmax (best, (int) image.getPixelAt (x + dx, y + dy).getAlpha());
            return best;
        };

        EXPECT_EQ (alphaAt (k.openAngle), 0) << "value " << k.value;
        EXPECT_GT (alphaAt (k.closedAngle), 100) << "value " << k.value;
    }

    const auto bounds = c.lookAndFeel.knobPath.getBounds();
    EXPECT_NEAR (juce::jmax (bounds.getWidth(), bounds.getHeight()), 99.0f, 0.5f);
}
