/*
 * Tests the dust-mill view: how points project onto the screen, how the floor grid and its white
 * frame are drawn, how grains are drawn and which are left out, when a new frame is due, and the
 * right-click editor. Each test builds the container with dustmill(), sets the grains view's grain
 * list directly and renders the view into an image. Pixels are then checked by alpha or by colour.
 * For colour checks the alpha is forced to 255, so that only the hue of a translucent stroke is
 * compared.
 */
#include "ViewFixture.h"

#include "controls/views/DustmillViewContainer.h"

#include <cmath>
#include <limits>

using VP = ViewParameter::Index;

class DustmillViewFixture : public ViewFixture
{
protected:
    // The grains view is 400 x 200 below a 33-pixel title.
    DustmillViewContainer& dustmill()
    {
        return placeOnProduct (std::make_unique<DustmillViewContainer> (productParameter (VP::mix), "Dust"), { 0, 0, 400, 233 });
    }

    // A grain running from depth 1 to 1.5 at x = 0.5, y = 0: a horizontal stroke at y = 100 from
    // x = 300 to about 267, 12 pixels thick at full swell.
    static Grain levelGrain()
    {
        // Depth maps to z as depth / 10000 + 0.1, the same mapping as the lateral scaling in the
        // swell test, so 9000 gives z = 1. Progress 0.5 of length 10000 reaches depth 14000, which
        // is z = 1.5. There x = 0.5 lands at 200 + 200 * 0.5 / 1.5 ≈ 267.
        Grain grain;
        grain.depth = 9000.0f;
        grain.length = 10000.0f;
        grain.lateral = 5.0f;
        grain.height = 0.45f;
        grain.size = 2.0f;
        grain.progress = 0.5f;
        grain.colourIndex = 1;
        return grain;
    }

    // Above 200 rather than above 0, so that faint anti-aliased edge pixels don't count as part of
    // a stroke.
    static bool covered (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 200; }
};

TEST_F (DustmillViewFixture, PointsProjectThroughTheViewersPlane)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const juce::Point<float> none (-1.0f, -1.0f);

    // The cases fit screen x = w / 2 * (1 + x / z) and y = h / 2 * (1 - y / z). For example (-2,
    // -1, 2) gives 200 * (1 - 1) = 0 and 100 * (1 + 0.5) = 150. Points that can't be placed come
    // back as (-1, -1): z = 0, a NaN, or a quotient that overflows to infinity.
    const struct { float x, y, z; juce::Point<float> expected; } cases[] = {
        { 0.0f, 0.0f, 1.0f, { 200.0f, 100.0f } },
        { 1.0f, 1.0f, 1.0f, { 400.0f, 0.0f } },
        { -2.0f, -1.0f, 2.0f, { 0.0f, 150.0f } },
        { 3.0f, 2.0f, 0.0f, none },  // on the viewer's plane
        { nan, 0.0f, 1.0f, none },
        { 0.0f, 0.0f, nan, none },
        { 1.0e30f, 0.0f, 1.0e-30f, none }, // beyond any screen
    };

    for (const auto& k : cases)
    {
        const auto point = projectToView (k.x, k.y, k.z, 400.0f, 200.0f);
        EXPECT_NEAR (point.x, k.expected.x, 1.0e-3f) << k.x << ", " << k.y << ", " << k.z;
        EXPECT_NEAR (point.y, k.expected.y, 1.0e-3f) << k.x << ", " << k.y << ", " << k.z;
    }
}

TEST_F (DustmillViewFixture, WithoutGrainsTheFloorGridShowsInsideAWhiteFrame)
{
    auto& view = dustmill();
    EXPECT_EQ (view.grainsView->getBounds(), juce::Rectangle<int> (0, 33, 400, 200));
    EXPECT_EQ (view.background->getBounds(), view.grainsView->getBounds());

    const auto grains = render (*view.grainsView);
    EXPECT_TRUE (coloursNear (grains.getPixelAt (0, 100), juce::Colours::white, 2));
    // With an empty grain list the centre stays fully transparent, while column 0 still shows the
    // frame.
    EXPECT_EQ (grains.getPixelAt (200, 100).getAlpha(), 0);

    // The middle depth line runs up the centre from the bottom to about 0.64 of the height, in
    // the darkened accent.
    const auto floor = render (*view.background);
    // Below the line's top at about 200 * (1 - 0.64) = 72.
    const auto line = floor.getPixelAt (200, 170);
    EXPECT_GT (line.getAlpha(), 30);
    EXPECT_TRUE (coloursNear (line.withAlpha ((juce::uint8) 255), juce::Colour (0xff0083b1), 4));
    // Row 60 lies above that top, so nothing is drawn there.
    EXPECT_EQ (floor.getPixelAt (200, 60).getAlpha(), 0);

    // A new size clears the grid, which the next paint projects for that size.
    ASSERT_FALSE (view.background->gridPath.isEmpty());
    // The grains view becomes 200 x 100 under the 33-pixel title, so the re-projected grid centres
    // near x = 100.
    view.setSize (200, 133);
    EXPECT_TRUE (view.background->gridPath.isEmpty());
    render (*view.background);
    EXPECT_LE (view.background->gridPath.getBounds().getCentreX(), 100.5f);
    EXPECT_GE (view.background->gridPath.getBounds().getCentreX(), 99.5f);
}

TEST_F (DustmillViewFixture, GrainsSwellFadeAndRecedeAsTheyPlay)
{
    auto& view = dustmill();
    auto& grains = *view.grainsView;

    const struct
    {
        const char* what;
        float progress;
        float depth;
        float sharpness;
        // With 5, rows 95 to 104 must be covered and rows 93 and 106 must not. The rows just
        // beyond the covered band are left unchecked for anti-aliasing.
        int halfThickness; // rows covered either side of y = 100 at x = 283 (-1: none)
    } cases[] = {
        { "at its middle the stroke is 6 x size thick", 0.5f, 9000.0f, 0.0f, 5 },
        { "at the start it has no length and no thickness", 0.0f, 9000.0f, 0.0f, -1 },
        { "a quarter in, the fade has swollen it to half", 0.25f, 9000.0f, 0.0f, 2 },
        { "a sharp fade swells it early", 0.25f, 9000.0f, 4.0f, 5 },
        { "from depth 100000 on it is fully transparent", 0.5f, 100000.0f, 0.0f, -1 },
    };

    for (const auto& k : cases)
    {
        auto grain = levelGrain();
        grain.progress = k.progress;
        grain.depth = k.depth;
        grain.fadeSharpness = k.sharpness;
        // For the far case z = 10.1, so lateral 50.5 keeps x / z at 0.5 and the start at screen x
        // = 300, as at depth 9000.
        grain.lateral = k.depth > 9000.0f ? 5.0f * (k.depth / 10000.0f + 0.1f) : 5.0f; // keep it on screen
        if (k.progress == 0.25f)
            grain.length = 20000.0f; // still reaching x = 283
        grains.grains = { grain };
        const auto image = render (grains);

        if (k.halfThickness < 0)
        {
            EXPECT_FALSE (covered (image, 283, 100)) << k.what;
            continue;
        }

        // Colour index 1 selects grainColours[1], the same entry the colour test checks.
        EXPECT_TRUE (coloursNear (image.getPixelAt (283, 100).withAlpha ((juce::uint8) 255), grains.grainColours[1], 4)) << k.what;
        EXPECT_TRUE (covered (image, 283, 100 - k.halfThickness)) << k.what;
        EXPECT_TRUE (covered (image, 283, 99 + k.halfThickness)) << k.what;
        EXPECT_FALSE (covered (image, 283, 100 - k.halfThickness - 2)) << k.what;
        EXPECT_FALSE (covered (image, 283, 101 + k.halfThickness)) << k.what;
    }

    // A reversed grain grows toward the viewer: from x = 300 to the right.
    auto reversed = levelGrain();
    reversed.reversed = true;
    // Reversed, the stroke runs from z = 1 toward smaller z, where x / z grows, so it covers x =
    // 320 but not 283.
    reversed.length = 4000.0f;
    grains.grains = { reversed };
    auto image = render (grains);
    EXPECT_TRUE (covered (image, 320, 100));
    EXPECT_FALSE (covered (image, 283, 100));

    // A grain starting on the viewer's plane (depth -1000) draws from the top-left corner.
    auto atViewer = levelGrain();
    // -1000 / 10000 + 0.1 = 0, so the start projects to the (-1, -1) returned for points on the
    // viewer's plane.
    atViewer.depth = -1000.0f;
    grains.grains = { atViewer };
    image = render (grains);
    EXPECT_TRUE (covered (image, 3, 1));
}

TEST_F (DustmillViewFixture, EachGrainTakesItsColourAndGrainsTheViewCannotDrawAreLeftOut)
{
    auto& grains = *dustmill().grainsView;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Only indices 0 to 3 have colours. Negative or NaN sizes and non-finite depths drop the grain
    // entirely, while the frame is still drawn.
    const struct { const char* what; int colourIndex; float size; float depth; bool shows; juce::Colour colour; } cases[] = {
        { "red", 0, 2.0f, 9000.0f, true, juce::Colour (0xffff6759) },
        { "green", 1, 2.0f, 9000.0f, true, juce::Colour (0xff54bd61) },
        { "yellow", 2, 2.0f, 9000.0f, true, juce::Colour (0xffffcc00) },
        { "accent", 3, 2.0f, 9000.0f, true, juce::Colour (0xff00b8f8) },
        { "an index past the colours", 4, 2.0f, 9000.0f, false, {} },
        { "a negative index", -1, 2.0f, 9000.0f, false, {} },
        { "a negative size", 1, -2.0f, 9000.0f, false, {} },
        { "a size that is not a number", 1, nan, 9000.0f, false, {} },
        { "an infinite depth", 1, 2.0f, inf, false, {} },
        { "a depth that is not a number", 1, 2.0f, nan, false, {} },
    };

    for (const auto& k : cases)
    {
        auto grain = levelGrain();
        grain.colourIndex = k.colourIndex;
        grain.size = k.size;
        grain.depth = k.depth;
        grains.grains = { grain };
        const auto image = render (grains);

        EXPECT_EQ (covered (image, 283, 100), k.shows) << k.what;
        if (k.shows)
            EXPECT_TRUE (coloursNear (image.getPixelAt (283, 100).withAlpha ((juce::uint8) 255), k.colour, 4)) << k.what;
        // The frame is checked in every case, so a grain that is left out must not stop the rest
        // of the paint.
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 100), juce::Colours::white, 2)) << k.what << ": the frame";
    }
}

TEST_F (DustmillViewFixture, FramesRepaintOnlyWhenTheGrainsChanged)
{
    auto& grains = *dustmill().grainsView;
    // The frame period value is returned as is; its unit isn't checked here.
    EXPECT_EQ (grains.framePeriod(), 33);

    // A new frame is flagged only when the grain list differs from the one seen at the previous
    // update(). An empty list on the first update counts as unchanged.
    grains.update();
    EXPECT_FALSE (grains.hasNewFrame()) << "no grains, nothing new";

    grains.grains = { levelGrain() };
    grains.update();
    EXPECT_TRUE (grains.hasNewFrame());
    grains.update();
    EXPECT_FALSE (grains.hasNewFrame());

    // Changing any field of a grain, here its progress, counts as a change.
    grains.grains[0].progress = 0.6f;
    grains.update();
    EXPECT_TRUE (grains.hasNewFrame());
}

TEST_F (DustmillViewFixture, RightClickOnTheViewOpensTheControlEditor)
{
    auto& view = dustmill();
    // The third argument makes the first click a right click. The plain click that follows must
    // not add a second call.
    click (*view.grainsView, { 200, 100 }, true);
    click (*view.grainsView, { 200, 100 });

    ASSERT_EQ (delegate.calls.size(), 1u);
    // The editor shows the container's name in upper case.
    EXPECT_EQ (delegate.calls[0][0].displayName, "DUST");
    EXPECT_EQ (delegate.calls[0][0].parameter, productParameter (VP::mix));
}
