/*
 * Checks the waveshaper view on a 320 x 320 panel: where its grid and level lines fall, that
 * shapeOutput follows each of the nine shape formulas, and which vertices the drawn curve path
 * gets. It also covers how shapes outside the table, dimming and non-finite display fields are
 * drawn, and how dragging writes the drive and bias parameters. Tests set the view's public fields
 * directly and read back curvePath and levelPath after a render. The vertices helper turns each
 * path into the list of points that is compared.
 */
#include "HostRecorder.h"
#include "ViewFixture.h"

#include "controls/views/WaveshaperViewContainer.h"

#include <cmath>
#include <limits>

using VP = ViewParameter::Index;

class WaveshaperViewFixture : public ViewFixture
{
protected:
    // 320 x 320: one output unit is 100 pixels (H / 3.2), two input units 200 (W / 1.6).
    WaveshaperViewContainer& shaper()
    {
        return placeOnProduct (std::make_unique<WaveshaperViewContainer> (productParameter (VP::mix), "Shaper",
                                                                     productParameter (VP::drive), productParameter (VP::bias)),
                          { 0, 0, 320, 320 });
    }

    // Keeps the end point of each line and each subpath start, skipping curve and close elements,
    // so a path built from straight segments gives one point per vertex.
    static std::vector<juce::Point<float>> vertices (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (path);
        while (it.next())
            if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::startNewSubPath)
                points.push_back ({ it.x1, it.y1 });
        return points;
    }
};

TEST_F (WaveshaperViewFixture, GridLinesOfPlusAndMinusOneSitAFifthOfTheHalfViewFromTheCentre)
{
    auto& view = shaper();
    const auto image = render (view);

    // 0.5 -+ 0.3125 of 320: x (and y) 60 and 260.
    EXPECT_EQ (view.xOfMinusOne, 60.0f);
    EXPECT_EQ (view.xOfPlusOne, 260.0f);
    EXPECT_EQ (view.yOfMinusOne, 260.0f);
    EXPECT_EQ (view.yOfPlusOne, 60.0f);
    // Column 60 carries the grid line for -1, while column 100 lies between grid lines and stays
    // empty in row 30.
    EXPECT_GT (image.getPixelAt (60, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 30).getAlpha(), 0);

    // The level line at output 0.505 lies 50.5 pixels above the centre, along row 109.
    view.lineLevel = 0.505f;
    const auto lifted = render (view);
    // 160 - 50.5 = 109.5 is the middle of row 109, so the line fills that row while row 111 stays
    // clear.
    EXPECT_TRUE (coloursNear (lifted.getPixelAt (30, 109), juce::Colours::white, 8));
    EXPECT_EQ (lifted.getPixelAt (30, 111).getAlpha(), 0);
}

TEST_F (WaveshaperViewFixture, ShapesFollowTheirFormulasAndClipOutsideTheUnitInput)
{
    auto& view = shaper();
    // k = drive * 10 + 0.5 with the view's drive at 1, which gives 10.5; a drive of -0.05 later
    // makes k zero.
    const float k = 1.0f * 10.0f + 0.5f;

    // Input 0.48 is sample 30; sample 80 (input 1.28) lies outside.
    const struct { int shape; float inside; float outsideAbove; float outsideBelow; } cases[] = {
        { 0, 0.48f, 1.0f, -1.0f },
        { 1, 1.5f * (0.48f - 0.48f * 0.48f * 0.48f / 3.0f), 1.0f, -1.0f },
        { 2, std::tanh (k * 0.48f) / std::tanh (k), std::tanh (k * 1.28f) / std::tanh (k), -std::tanh (k * 1.28f) / std::tanh (k) },
        { 3, 1.0f - std::exp (-k * 0.48f), 1.0f - std::exp (-k * 1.28f), std::exp (-k * 1.28f) - 1.0f },
        { 4, std::sin (0.48f * 1.5707964f), std::sin (1.28f * 1.5707964f), -std::sin (1.28f * 1.5707964f) },
        // Chebyshev polynomials of orders 2 to 5: cos (n acos x).
        { 5, std::cos (2.0f * std::acos (0.48f)), 1.0f, 1.0f },
        { 6, std::cos (3.0f * std::acos (0.48f)), 1.0f, -1.0f },
        { 7, std::cos (4.0f * std::acos (0.48f)), 1.0f, 1.0f },
        { 8, std::cos (5.0f * std::acos (0.48f)), 1.0f, -1.0f },
    };

    // Shapes 0 and 1 clip to -1 and +1 outside the unit input, while the tanh, exponential and
    // sine shapes keep following their formulas at 1.28. The Chebyshev shapes give 1 above and
    // (-1)^n below, which are their values at the ends of the unit input.
    for (const auto& c : cases)
    {
        view.shape = c.shape;
        // Samples are 0.016 input units apart: sample 30 is 0.48 and sample 80 is 1.28.
        EXPECT_NEAR (view.shapeOutput (30, 0.48f), c.inside, 1.0e-5f) << "shape " << c.shape;
        EXPECT_NEAR (view.shapeOutput (80, 1.28f), c.outsideAbove, 1.0e-5f) << "shape " << c.shape;
        EXPECT_NEAR (view.shapeOutput (-80, -1.28f), c.outsideBelow, 1.0e-5f) << "shape " << c.shape;
    }

    // The drawn curve of the plain shape: 203 points from (0, y(-1)) to (W, y(+1)), the input
    // 0.48 at x = 160 + 0.48 * 100 and its output as high.
    view.shape = 0;
    render (view);
    const auto points = vertices (view.curvePath);
    // With 200 pixels for two input units, x = 0 is input -1.6, so the samples between the two end
    // points run from -1.6 to 1.6 in steps of 0.016, and vertex 1 + 130 is input 0.48.
    ASSERT_EQ (points.size(), 203u);
    EXPECT_EQ (points.front(), juce::Point<float> (0.0f, 260.0f));
    EXPECT_EQ (points.back(), juce::Point<float> (320.0f, 60.0f));
    EXPECT_NEAR (points[1 + 130].x, 208.0f, 1.0e-3f);
    EXPECT_NEAR (points[1 + 130].y, 112.0f, 1.0e-3f);
}

TEST_F (WaveshaperViewFixture, ShapesOutsideTheTableDrawNoCurveAndNoRippleWithoutAnAmount)
{
    auto& view = shaper();

    for (int shape : { 9, 12, -1 })
    {
        // 9 and 12 lie past the last shape, 8, and -1 lies before the first.
        view.shape = shape;
        const auto image = render (view);
        EXPECT_TRUE (view.curvePath.isEmpty()) << shape;
        // (208, 111) is where the plain shape's curve would pass, so no curve colour may appear
        // there.
        EXPECT_FALSE (coloursNear (image.getPixelAt (208, 111), view.colour, 60)) << shape;
    }

    view.shape = 4;
    render (view);
    const auto plain = vertices (view.curvePath);

    // A ripple frequency on its own leaves the vertices unchanged, and adding an amount then moves
    // them.
    view.rippleFrequency = 0.7f;
    render (view);
    EXPECT_EQ (vertices (view.curvePath), plain) << "a frequency without an amount";

    view.rippleAmount = 0.5f;
    render (view);
    EXPECT_NE (vertices (view.curvePath), plain);
}

TEST_F (WaveshaperViewFixture, CurveTakesTheColourAndIsFaintWhileDimmed)
{
    auto& view = shaper();
    view.setColour (juce::Colour (0xff54bd61));

    // The plain shape passes through the middle of pixel (208, 111).
    EXPECT_TRUE (coloursNear (render (view).getPixelAt (208, 111), juce::Colour (0xff54bd61), 40));

    view.setDimmed (true);
    const auto dimmed = render (view).getPixelAt (208, 111);
    // Dimmed, the curve is drawn at about 0x66 of full alpha, within 30.
    EXPECT_NEAR (dimmed.getAlpha(), 0x66, 30);
}

TEST_F (WaveshaperViewFixture, CurveFieldsThatAreNoNumbersDrawNoCurveAndInfinitiesStayInTheView)
{
    auto& view = shaper();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Each case sets the shape, drive, ripple amount, ripple frequency and level line, and says
    // whether a curve path is expected. A non-finite drive, ripple amount or frequency removes the
    // curve. A huge negative drive on the exponential shape overflows exp yet still gives a curve
    // of finite points. A non-finite level leaves the curve in place and keeps the level path's y
    // finite.
    const struct
    {
        const char* what;
        int shape;
        float drive;
        float amount;
        float frequency;
        float level;
        bool curve;
    } cases[] = {
        { "a drive that makes k zero gives the straight line", 2, -0.05f, 0.0f, 0.0f, 0.0f, true },
        { "an infinite drive", 2, inf, 0.0f, 0.0f, 0.0f, false },
        { "a drive that is not a number", 3, nan, 0.0f, 0.0f, 0.0f, false },
        { "a steep negative drive overflows", 3, -1.0e6f, 0.0f, 0.0f, 0.0f, true },
        { "a ripple amount that is not a number", 0, 1.0f, nan, 1.0f, 0.0f, false },
        { "an infinite ripple frequency", 0, 1.0f, 0.5f, inf, 0.0f, false },
        { "an infinite level line", 0, 1.0f, 0.0f, 0.0f, inf, true },
        { "a level line that is not a number", 0, 1.0f, 0.0f, 0.0f, nan, true },
    };

    for (const auto& k : cases)
    {
        view.shape = k.shape;
        view.drive = k.drive;
        view.rippleAmount = k.amount;
        view.rippleFrequency = k.frequency;
        view.lineLevel = k.level;
        const auto image = render (view);

        EXPECT_EQ (! view.curvePath.isEmpty(), k.curve) << k.what;
        // Every vertex of both paths must be finite, and ASSERT stops at the first bad one.
        for (const auto& point : vertices (view.curvePath))
            ASSERT_TRUE (std::isfinite (point.x) && std::isfinite (point.y)) << k.what;
        for (const auto& point : vertices (view.levelPath))
            ASSERT_TRUE (std::isfinite (point.y)) << k.what;
        // The frame at the left edge is drawn in every case.
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 200), juce::Colours::white, 12)) << k.what << ": the frame";
    }

    view.shape = 2;
    view.drive = -0.05f;
    view.rippleAmount = 0.0f;
    view.lineLevel = 0.0f;
    render (view);
    const auto straight = vertices (view.curvePath);
    view.shape = 0;
    render (view);
    // With k zero, the tanh shape draws the same point at input 0.48 as the plain shape.
    EXPECT_EQ (straight[1 + 130], vertices (view.curvePath)[1 + 130]);
}

TEST_F (WaveshaperViewFixture, DraggingUpAddsAHundredPerOutputUnitAndRightOnePerTwoInputUnits)
{
    auto& view = shaper();

    // 100 pixels up is one output unit, so +100 drive; 200 pixels right is two input units, so +1
    // bias, and 100 pixels gives 0.5.
    const struct { int dx; int dy; float drive; float bias; } cases[] = {
        { 0, -100, 100.0f, 0.0f },
        { 0, 50, -50.0f, 0.0f },
        { 100, 0, 0.0f, 0.5f },
        { -200, -30, 30.0f, -1.0f },
        { 600, 400, -100.0f, 1.0f }, // the host ranges stop both
    };

    for (const auto& k : cases)
    {
        setProductValue (VP::drive, 0.0f);
        setProductValue (VP::bias, 0.0f);
        press (view, { 160, 160 });
        // The drag passes through a halfway point before the end, and the expected values depend
        // only on the end point.
        drag (view, { 160 + k.dx / 2, 160 + k.dy / 2 });
        drag (view, { 160 + k.dx, 160 + k.dy });
        release (view, { 160 + k.dx, 160 + k.dy });
        EXPECT_NEAR (productValue (VP::drive), k.drive, 0.02f) << k.dx << ", " << k.dy;
        EXPECT_NEAR (productValue (VP::bias), k.bias, 0.01f) << k.dx << ", " << k.dy;
    }

    // The right button neither drags nor opens the control editor.
    setProductValue (VP::drive, 0.0f);
    press (view, { 160, 160 }, true);
    drag (view, { 160, 60 }, true);
    release (view, { 160, 60 });
    EXPECT_EQ (productValue (VP::drive), 0.0f);
    EXPECT_TRUE (delegate.calls.empty());
}

TEST_F (WaveshaperViewFixture, AxesOnASwitchOrAnIntegerMoveInTheirLegalSteps)
{
    auto& view = placeOnProduct (std::make_unique<WaveshaperViewContainer> (productParameter (VP::mix), "Shaper",
                                                                       productParameter (VP::power), productParameter (VP::steps)),
                            { 0, 0, 320, 320 });

    // Up by a hundredth of an output unit adds 1 to the switch; right by two input units adds 1 step.
    const struct { int dx; int dy; float power; float steps; } cases[] = {
        { 40, 0, 0.0f, 2.0f },   // 0.2 of a step stays on step 2
        { 200, -1, 1.0f, 3.0f },
        { 140, -30, 1.0f, 3.0f },  // 0.7 of a step rounds to the next
        { -600, 0, 0.0f, 0.0f }, // the switch at rest is off; the steps stop at 0
    };

    for (const auto& k : cases)
    {
        // Each case starts from power off and steps at 2, with a fresh recorder on the steps
        // parameter's host.
        setProductValue (VP::power, 0.0f);
        setProductValue (VP::steps, 2.0f);
        HostEventRecorder steps (*productHost (VP::steps));
        press (view, { 160, 160 });
        drag (view, { 160 + k.dx, 160 + k.dy });
        release (view, { 160 + k.dx, 160 + k.dy });
        EXPECT_EQ (productValue (VP::power), k.power) << k.dx << ", " << k.dy;
        EXPECT_EQ (productValue (VP::steps), k.steps) << k.dx << ", " << k.dy;
        EXPECT_EQ (steps.events, k.steps == 2.0f ? "[]" : "[v]") << "one gesture, a value only when it changed";
    }
}
