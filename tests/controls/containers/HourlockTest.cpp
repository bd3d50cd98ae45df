/*
 * Tests an XY pad over two level parameters and a momentary parameter: a press raises the
 * momentary parameter, a drag sets the two levels, and the readout shows a time derived from Y. It
 * also checks the drawing driven by the momentary value, the decay exponent, right clicks, the
 * return to zero when the pad is hidden or destroyed mid-press, and the ring icon's shape and
 * scaling. The readout text is set during painting, so readings go through snapshot, and outside a
 * drag the displayed position follows the parameters only on timerCallback.
 */
#include "TestParameterTree.h"

#include "controls/containers/HourlockXYControlContainer.h"

using TP = TestParameter::Index;

class HourlockTest : public TestTreeFixture
{
protected:
    // 300 x 233 under a 33-pixel title: a pad 200 high. X and Y are 0..1 levels at 0.25.
    HourlockXYControlContainer& placePad (juce::Component* holder = nullptr)
    {
        // X comes from levelA, Y from levelB, and the press state from the momentary parameter.
        auto pad = std::make_unique<HourlockXYControlContainer> (productParameter (TP::levelA), productParameter (TP::levelB),
                                                                 productParameter (TP::momentary), "Hourlock");
        // With a holder, the pad is attached, added, sized and kept in controls by hand, so its
        // visibility can depend on the holder's.
        if (holder == nullptr)
            return placeOnProduct (std::move (pad), { 0, 0, 300, 233 });

        auto& placed = *pad;
        placed.attach (product.valueTreeState);
        holder->addAndMakeVisible (placed);
        placed.setBounds (0, 0, 300, 233);
        controls.push_back (std::move (pad));
        return placed;
    }

    juce::String readoutAfterPaint (HourlockXYControlContainer& pad)
    {
        // The readout is updated while painting, so a paint must come before reading it.
        snapshot (pad);
        return pad.readout->getText();
    }
};

TEST_F (HourlockTest, HoldingThePadRaisesTheMomentaryParameterAndShowsTheTime)
{
    auto& pad = placePad();
    ASSERT_EQ (pad.titleHeight, 33);

    HostEventRecorder momentary (*productHost (TP::momentary));
    // Pixel (150, 33) is the pad's top centre: X = 150 / 300 = 0.5 and Y = 1.
    press (pad, { 150, 33 });
    EXPECT_EQ (productValue (TP::momentary), 1.0f);
    EXPECT_EQ (productValue (TP::levelA), 0.5f);
    EXPECT_EQ (productValue (TP::levelB), 1.0f);
    // The readout these tests expect fits 50 + 1950 Y ms: Y = 1 gives 2000 ms, Y = 0.5 gives 1025
    // ms and Y = 0 gives 50 ms.
    EXPECT_EQ (readoutAfterPaint (pad), "2000ms");

    // y = 133 is 100 pixels into the 200-pixel pad, so Y = 0.5.
    drag (pad, { 150, 133 });
    EXPECT_EQ (readoutAfterPaint (pad), "1025ms");

    release (pad, { 150, 133 });
    EXPECT_EQ (productValue (TP::momentary), 0.0f);
    EXPECT_EQ (momentary.events, "[v]") << "one gesture from press to release";
    EXPECT_EQ (productValue (TP::levelB), 0.5f) << "X and Y keep the last drag's values";
    EXPECT_EQ (productValue (TP::levelA), 0.5f);
    // On release the displayed position goes back to zero even though the parameters keep the
    // drag's values.
    EXPECT_EQ (pad.positionX.load(), 0.0f);
    EXPECT_EQ (pad.positionY.load(), 0.0f);
    EXPECT_FALSE (pad.dragging);
    pad.timerCallback();
    // The tick must not pull the displayed position back to the drag's own values.
    EXPECT_EQ (pad.positionY.load(), 0.0f) << "the drag's own changes do not move the released pad";
    EXPECT_EQ (readoutAfterPaint (pad), "");

    setProductValue (TP::levelB, 0.75f);
    pad.timerCallback();
    EXPECT_EQ (pad.positionY.load(), 0.75f) << "a later change does";
}

TEST_F (HourlockTest, APressOnTheTitleHoldsWithoutDragging)
{
    auto& pad = placePad();

    // A press in the title still raises the momentary parameter but starts no drag, so the levels
    // keep their attach value of 0.25.
    press (pad, { 150, 10 });
    EXPECT_EQ (productValue (TP::momentary), 1.0f);
    EXPECT_FALSE (pad.dragging);
    EXPECT_EQ (productValue (TP::levelA), 0.25f);
    EXPECT_EQ (readoutAfterPaint (pad), "50ms") << "the displayed Y is still at the bottom";
    release (pad, { 150, 10 });
    EXPECT_EQ (productValue (TP::momentary), 0.0f);
}

TEST_F (HourlockTest, TheMomentaryValueSetsCircleReadoutAndDecayBox)
{
    auto& pad = placePad();
    // For this 300 x 233 pad the decay box is 48 x 20 with a 4.5-pixel margin.
    ASSERT_FLOAT_EQ (pad.boxHeight, 20.0f);
    ASSERT_FLOAT_EQ (pad.boxWidth, 48.0f);
    ASSERT_FLOAT_EQ (pad.boxMargin, 4.5f);

    // (181, 133) lies 31 pixels right of the pad's centre: on the larger circle's line (radius
    // 29.4, 5.9 thick), outside the smaller one's (27.8, 5.6 thick). (28, 228) lies on the decay
    // box's lower edge.
    const struct { float momentary; bool largeCircle; bool readout; bool box; } cases[] = {
        { 0.0f, false, false, false },
        { 0.5f, true, true, false },
        { 1.0f, true, true, true },
    };

    for (const auto& k : cases)
    {
        // Each case sets only the momentary value and ticks: 0 shows nothing, 0.5 the larger
        // circle and readout, and 1 the decay box as well.
        setProductValue (TP::momentary, k.momentary);
        pad.timerCallback();
        const auto image = snapshot (pad);

        EXPECT_EQ (image.getPixelAt (181, 133).getAlpha() > 0xe0, k.largeCircle) << k.momentary;
        EXPECT_EQ (image.getPixelAt (181, 133).getAlpha() < 0x20, ! k.largeCircle) << k.momentary;
        EXPECT_EQ (pad.readout->getText().isNotEmpty(), k.readout) << k.momentary;
        EXPECT_EQ (image.getPixelAt (28, 228).getAlpha() > 0x80, k.box) << k.momentary;
    }
}

TEST_F (HourlockTest, TheDecayCurveBendsWithX)
{
    // These cases fit an exponent of 1 at x = 0.5 whose reciprocal rises to 1.6 at 0.75 and 2.2 at
    // 1, while x = 0 gives 5.
    const struct { float x; float exponent; } cases[] = {
        { 0.5f, 1.0f }, { 1.0f, 1.0f / 2.2f }, { 0.0f, 5.0f }, { 0.75f, 1.0f / 1.6f },
    };

    for (const auto& k : cases)
        EXPECT_FLOAT_EQ (HourlockXYControlContainer::decayExponent (k.x), k.exponent) << k.x;
}

TEST_F (HourlockTest, RightClickOffersXAndYAndHoldsNothing)
{
    auto& pad = placePad();
    HostEventRecorder momentary (*productHost (TP::momentary));

    // A right click lists both levels for the editor and leaves the momentary parameter, the
    // levels and the displayed position alone.
    click (pad, { 150, 100 }, true);

    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 2u);
    EXPECT_EQ (delegate.calls[0][0].displayName, "LEVEL A");
    EXPECT_EQ (delegate.calls[0][1].displayName, "LEVEL B");
    EXPECT_EQ (momentary.events, "");
    EXPECT_EQ (productValue (TP::levelA), 0.25f);
    EXPECT_EQ (pad.positionX.load(), 0.0f);
}

TEST_F (HourlockTest, TheMomentaryParameterReturnsToZeroWhenThePadGoesMidPress)
{
    {
        auto& pad = placePad();
        HostEventRecorder momentary (*productHost (TP::momentary));
        press (pad, { 150, 100 });
        // Hiding the pad itself must drop the momentary parameter at once and close the gesture
        // opened by the press.
        pad.setVisible (false);
        EXPECT_EQ (productValue (TP::momentary), 0.0f) << "hidden";
        EXPECT_EQ (momentary.events, "[v]");
        destroy (pad);
        // The pending press is released on the parent after the pad is gone.
        release (parent, { 1, 1 });
    }
    {
        juce::Component holder;
        parent.addAndMakeVisible (holder);
        holder.setBounds (0, 0, 300, 233);
        auto& pad = placePad (&holder);
        press (pad, { 150, 100 });
        // Hiding the holder does not notify the pad directly, so the drop to zero is checked after
        // a tick.
        holder.setVisible (false);
        pad.timerCallback();
        EXPECT_EQ (productValue (TP::momentary), 0.0f) << "hidden with its parent";
        // The holder is a local, so the pad is taken out of it before both go away.
        parent.removeChildComponent (&holder);
        destroy (pad);
        release (parent, { 1, 1 });
    }
    {
        auto& pad = placePad();
        HostEventRecorder momentary (*productHost (TP::momentary));
        press (pad, { 150, 100 });
        // Destroying a pressed pad also returns the momentary parameter to zero within a single
        // gesture.
        destroy (pad);
        EXPECT_EQ (productValue (TP::momentary), 0.0f) << "destroyed";
        EXPECT_EQ (momentary.events, "[v]");
        release (parent, { 1, 1 });
    }
}

TEST_F (HourlockTest, TheRingIconPassesItsPointsAndFollowsTheSize)
{
    const juce::Point<float> named[] = {
        { 49.8f, 20.27f }, { 43.72f, 20.59f }, { 37.8f, 22.07f }, { 27.25f, 28.33f }, { 16.87f, 50.24f }, { 49.8f, 84.28f },
        { 86.94f, 50.23f }, { 49.81f, 12.08f }, { 91.14f, 50.23f }, { 49.79f, 92.46f }, { 4.22f, 50.23f }, { 49.76f, 3.9f },
    };

    const auto icon = HourlockXYControlContainer::ringIcon();

    for (const auto& point : named)
    {
        float nearest = 1.0e9f;
        // Each named point must lie within 0.01 of a vertex of the flattened icon.
        for (juce::PathFlatteningIterator i (icon); i.next();)
            nearest = std::min (nearest, point.getDistanceFrom ({ i.x2, i.y2 }));
        EXPECT_LT (nearest, 0.01f) << point.toString();
    }

    // The centre lies outside the path, so the icon is drawn as a ring.
    EXPECT_FALSE (icon.contains (48.0f, 48.0f)) << "a ring, open in the middle";
    EXPECT_TRUE (icon.contains (45.0f, 12.0f)) << "the band at the top left";

    auto& pad = placePad();
    snapshot (pad);
    const auto small = pad.iconPath.getBounds();
    EXPECT_NEAR (small.getCentreX(), 150.0f, 10.0f);
    // At 300 x 233 the icon is drawn at twice its own width, and at 400 x 333 it is rebuilt at
    // three times.
    EXPECT_NEAR (small.getWidth(), icon.getBounds().getWidth() * 2.0f, 0.01f);

    pad.setBounds (0, 0, 400, 333);
    snapshot (pad);
    EXPECT_NEAR (pad.iconPath.getBounds().getWidth(), icon.getBounds().getWidth() * 3.0f, 0.01f) << "rebuilt at the new size";
}
