#include "ViewFixture.h"

#include "controls/views/MultiOscilloscopeContainer.h"

#include <cmath>

using VP = ViewParameter::Index;

class MultiOscilloscopeFixture : public ViewFixture
{
protected:
    // Curves area 280 x 140 inside the 1-pixel frame: centre y 70, 4 pixels per point.
    MultiOscilloscopeContainer& scope()
    {
        return placeOnProduct (std::make_unique<MultiOscilloscopeContainer> (productParameter (VP::mix), "Scope"), { 0, 0, 282, 142 });
    }
};

TEST_F (MultiOscilloscopeFixture, PanelHasAFaintBackgroundAWhiteFrameAndNoTitle)
{
    auto& view = scope();
    view.curves->paused = true;
    const auto image = render (view);

    EXPECT_EQ (view.curves->getBounds(), juce::Rectangle<int> (1, 1, 280, 140));
    EXPECT_TRUE (view.title->getBounds().isEmpty());
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 30), juce::Colours::white, 2));
    EXPECT_TRUE (coloursNear (image.getPixelAt (281, 30), juce::Colours::white, 2));

    // Under the curves, the panel's own faint fill (an image keeps so faint a colour only roughly).
    view.curves->setVisible (false);
    const auto fill = render (view).getPixelAt (100, 50);
    EXPECT_EQ (fill.getAlpha(), 0x0d);
    EXPECT_TRUE (coloursNear (fill, juce::Colour (0x0dbddfeb), 10));
}

TEST_F (MultiOscilloscopeFixture, GroupZerosReducedCurvesLieOverGroupOnesFullHeightCurves)
{
    auto& view = scope();
    auto& curves = *view.curves;
    EXPECT_EQ (curves.centreY, 70.0f);
    EXPECT_EQ (curves.pointSpacing, 4.0f);

    const auto image = render (view);

    // Whether a curve of this colour covers most of a pixel near (x, y) of the curves area.
    const auto curveNear = [&image] (int x, int y, juce::Colour colour)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto pixel = image.getPixelAt (1 + x + dx, 1 + y + dy);
                if (pixel.getAlpha() > 150 && coloursNear (pixel.withAlpha ((juce::uint8) 255), colour, 12))
                    return true;
            }
        return false;
    };

    // At elapsed 0 the top curve (group 0, curve 0, accent) is sin (k * 4 pi / 70) * 28 + 70; a
    // quarter period in (k = 8.75, x = 35) it is 28 pixels below the centre.
    EXPECT_TRUE (curveNear (35, 98, juce::Colour (0xff00b8f8)));

    // Group 1's full-height curve 0 (the darker accent) is a third of a turn behind:
    // sin (2 pi * -0.3 + pi / 2) * 70 + 70 there.
    const float phase = 2.0f * curves.pi * (-0.6f * 0.5f) + curves.pi / 2.0f;
    const int y = juce::roundToInt (std::sin (phase) * 70.0f + 70.0f);
    EXPECT_TRUE (curveNear (35, y, juce::Colour (0xff0083b1)));
    EXPECT_FALSE (curveNear (35, y, juce::Colour (0xff00b8f8)));
}

TEST_F (MultiOscilloscopeFixture, AClickPausesTheCurvesAndASecondResumesThemWithoutAJump)
{
    auto& view = scope();
    auto& curves = *view.curves;

    curves.advance (16);
    curves.advance (17);
    EXPECT_EQ (curves.elapsed, 33.0f);
    EXPECT_TRUE (curves.hasNewFrame());

    click (curves, { 100, 50 });
    EXPECT_TRUE (curves.paused);
    curves.advance (16);
    EXPECT_EQ (curves.elapsed, 33.0f);
    EXPECT_FALSE (curves.hasNewFrame()) << "a paused view is not repainted";

    click (curves, { 100, 50 });
    EXPECT_FALSE (curves.paused);
    curves.advance (16);
    EXPECT_EQ (curves.elapsed, 49.0f);

    // A right click opens the control editor and, as the container hears its child's presses, it
    // pauses the curves too.
    click (curves, { 100, 50 }, true);
    ASSERT_EQ (delegate.calls.size(), 1u);
    EXPECT_EQ (delegate.calls[0][0].displayName, "SCOPE");
    EXPECT_TRUE (curves.paused);
}

TEST_F (MultiOscilloscopeFixture, TheClockStaysWithinOneCycleOfTheDriftWhichDrawsTheSamePicture)
{
    auto& view = scope();
    auto& curves = *view.curves;

    // The curves move 4 pi / 70 per unit of sqrt (5) / 30 * 0.4 per millisecond: one sine period
    // (the picture repeats) after 35 units, 1173.9 ms.
    const double cycle = 35.0 / (std::sqrt (5.0) / 30.0 * 0.4);

    curves.elapsed = 500.0f;
    const auto before = render (view);
    curves.elapsed = static_cast<float> (500.0 + cycle);
    const auto nextCycle = render (view);

    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += std::abs (before.getPixelAt (x, y).getAlpha() - nextCycle.getPixelAt (x, y).getAlpha()) > 24 ? 1 : 0;
    EXPECT_LT (differing, 10);

    // So the clock keeps counting within one cycle: a float that only grew would lose whole
    // frames after some hours and stand still after a few days.
    curves.elapsed = 0.0f;
    for (int i = 0; i < 100000; ++i)
        curves.advance (16);

    EXPECT_LT (curves.elapsed, cycle);
    EXPECT_NEAR (curves.elapsed, std::fmod (16.0 * 100000.0, cycle), 0.5);
}
