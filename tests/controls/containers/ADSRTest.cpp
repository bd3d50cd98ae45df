/*
 * Checks the ADSR envelope container: four sliders laid side by side with a shape drawn over them,
 * the shape's four stage values following the attached parameters, the outline path built from
 * those values, right clicks routed to the stage under the pointer, and the colour handed down to
 * the sliders. Each test places a fresh container on the test parameter tree through
 * placeEnvelope, so every case starts from the same parameter values. The outline test calls the
 * static ADSRShape::outline directly, without placing anything.
 */
#include "TestParameterTree.h"

#include "controls/containers/ADSRContainer.h"

using TP = TestParameter::Index;

namespace
{
    // The corner points of a path after its start, in order.
    std::vector<juce::Point<float>> cornersOf (const juce::Path& path)
    {
        // Each step of the flattening iterator is one straight segment ending at (x2, y2), so the
        // path's starting point appears only if a closing segment returns to it, as the final { 0,
        // H } in every outline case shows.
        std::vector<juce::Point<float>> corners;
        for (juce::PathFlatteningIterator i (path); i.next();)
            corners.emplace_back (i.x2, i.y2);
        return corners;
    }
}

class ADSRTest : public TestTreeFixture
{
protected:
    // Attack, decay and sustain are 0..1 levels at 0.25; the release is -24..24 dB at 0.
    ADSRContainer& placeEnvelope()
    {
        // levelA is the container's own parameter and the other three are passed as linked ones;
        // the 200 x 160 bounds give the 50-pixel columns the layout test expects.
        return placeOnProduct (std::make_unique<ADSRContainer> (productParameter (TP::levelA),
                                                                 productParameters ({ TP::levelB, TP::levelC, TP::gain }), "Envelope"),
                                { 0, 0, 200, 160 });
    }
};

TEST_F (ADSRTest, FourUntitledSlidersUnderTheShape)
{
    auto& envelope = placeEnvelope();

    ASSERT_EQ (envelope.sliders.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // Four sliders share the 200-pixel width evenly, so slider i spans x = 50 i to 50 i + 49
        // over the full 160-pixel height.
        EXPECT_EQ (envelope.sliders[static_cast<size_t> (i)]->getBounds(), juce::Rectangle<int> (50 * i, 0, 50, 160));
        EXPECT_FALSE (envelope.sliders[static_cast<size_t> (i)]->title->isVisible());
    }

    EXPECT_EQ (envelope.shape->getBounds(), envelope.getLocalBounds());
    // Being the last child puts the shape at the top of the z-order, so it paints over the sliders
    // while covering the whole container.
    EXPECT_EQ (envelope.getIndexOfChildComponent (envelope.shape.get()), envelope.getNumChildComponents() - 1);
}

TEST_F (ADSRTest, TheShapeFollowsTheSliders)
{
    auto& envelope = placeEnvelope();

    EXPECT_FLOAT_EQ (envelope.shape->attack, 0.25f);
    EXPECT_FLOAT_EQ (envelope.shape->decay, 0.25f);
    EXPECT_FLOAT_EQ (envelope.shape->sustain, 0.25f);
    // 0 dB is the middle of -24..24, and also the slider's value before it was attached: the
    // attachment sends no change then, yet the shape shows it.
    EXPECT_FLOAT_EQ (envelope.shape->release, 0.5f);

    // Raising gain to 24 dB, the top of -24..24, maps the release to (24 + 24) / 48 = 1.
    setProductValue (TP::levelC, 1.0f);
    setProductValue (TP::gain, 24.0f);
    EXPECT_FLOAT_EQ (envelope.shape->sustain, 1.0f);
    EXPECT_FLOAT_EQ (envelope.shape->release, 1.0f);
}

TEST_F (ADSRTest, ShapeOutlines)
{
    // q is a quarter of the width; each stage's length is a fraction of it.
    const float W = 200.0f, H = 160.0f, q = 50.0f;

    // In the half case the sustain level 0.5 puts the plateau at y = H (1 - 0.5) = 80, and the
    // attack peak at 0.5 q = 25.
    const struct { const char* what; float a, d, s, r; std::vector<juce::Point<float>> corners; } cases[] = {
        { "all zero: up and down the left edge, then along the bottom to q", 0, 0, 0, 0,
          { { 0, 0 }, { 0, H }, { q, H }, { q, H }, { 0, H } } },
        { "attack, decay and sustain full, no release", 1, 1, 1, 0,
          { { q, 0 }, { 2 * q, 0 }, { 3 * q, 0 }, { 3 * q, H }, { 0, H } } },
        { "half of everything", 0.5f, 0.5f, 0.5f, 0.5f,
          { { 25, 0 }, { 50, 80 }, { 100, 80 }, { 150, H }, { 0, H } } },
    };

    for (const auto& k : cases)
        EXPECT_EQ (cornersOf (ADSRShape::outline (k.a, k.d, k.s, k.r, W, H)), k.corners) << k.what;
}

TEST_F (ADSRTest, RightClickOffersTheQuartersStageUnderItsRawId)
{
    auto& envelope = placeEnvelope();

    // Each x falls in a different 50-pixel quarter; 199 is the last pixel of the fourth.
    const struct { int x; const char* expected; } cases[] = {
        { 10, "LevelA" }, { 60, "LevelB" }, { 120, "LevelC" }, { 199, "Gain" },
    };

    for (const auto& k : cases)
    {
        // Cleared per case so the size check counts only this case's right click.
        delegate.calls.clear();
        click (envelope, { k.x, 80 }, true);
        ASSERT_EQ (delegate.calls.size(), 1u) << k.x;
        ASSERT_EQ (delegate.calls[0].size(), 1u);
        EXPECT_EQ (delegate.calls[0][0].displayName, k.expected);
    }

    // Both the clicked stages' values stay at their 0.25 start.
    EXPECT_EQ (productValue (TP::levelA), 0.25f) << "a right click moves no slider";
    EXPECT_EQ (productValue (TP::levelC), 0.25f);
}

TEST_F (ADSRTest, TheColourGoesToTheSliders)
{
    auto& envelope = placeEnvelope();
    envelope.setColour (juce::Colour (0xff54bd61));

    for (auto& slider : envelope.sliders)
        EXPECT_EQ (slider->lookAndFeel.colour.getARGB(), 0xff54bd61u);

    // The container's own colour field keeps its value; only the sliders' look and feel receive
    // the one set.
    EXPECT_EQ (envelope.colour.getARGB(), 0xff00b8f8u);
}
