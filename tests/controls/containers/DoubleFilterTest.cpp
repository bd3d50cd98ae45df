/*
 * Tests the double filter pad: the mapping from cutoff and resonance to handle positions, a press
 * choosing the nearer enabled filter and a drag writing its cutoff and resonance in one host
 * gesture, the toggles, the drawn response curve's range, the readouts, how a switch value is
 * read, right clicks, and a pad whose low-pass parameters are missing. placePad puts the pad on
 * the product parameter tree with the low-pass cutoff as its own parameter and five linked ones in
 * a fixed order. timerCallback copies parameter changes into the pad's handle and on/off fields,
 * so tests call it after each setProductValue they need the pad to see.
 */
#include "TestParameterTree.h"

#include "controls/ControlHelpers.h"
#include "controls/containers/DoubleFilterContainer.h"

#include <cmath>
#include <limits>

using TP = TestParameter::Index;
using Slot = DoubleFilterContainer::Slot;

class DoubleFilterTest : public TestTreeFixture
{
protected:
    // A pad 440 x 233 under a 33-pixel title: D = 200, and 40 pixels per octave from 12 Hz.
    DoubleFilterContainer& placePad (int lowPassSwitch = TP::lowPassOn)
    {
        // The linked order is low-pass resonance, low-pass switch, high-pass cutoff, high-pass
        // resonance, high-pass switch; only the low-pass switch can be swapped, for the
        // soft-switch test.
        auto linked = productParameters ({ TP::lowPassResonance, lowPassSwitch, TP::highPassCutoff, TP::highPassResonance, TP::highPassOn });
        return placeOnProduct (std::make_unique<DoubleFilterContainer> (productParameter (TP::lowPassCutoff), linked, "Filters"),
                                { 0, 0, 440, 233 });
    }
};

TEST_F (DoubleFilterTest, LayoutAndHandlesFollowTheRules)
{
    auto& pad = placePad();
    // All vertical positions below are offset by this 33-pixel title.
    ASSERT_EQ (pad.titleHeight, 33);

    // The toggles sit 4 pixels in from the top corners under the title (37 = 33 + 4); each readout
    // is 176 wide, and the low-pass one ends at the right edge, 264 + 176 = 440.
    EXPECT_EQ (pad.highPassToggle->getBounds(), juce::Rectangle<int> (4, 37, 88, 25));
    EXPECT_EQ (pad.highPassReadout->getBounds(), juce::Rectangle<int> (0, 66, 176, 50));
    EXPECT_EQ (pad.lowPassToggle->getBounds(), juce::Rectangle<int> (348, 37, 88, 25));
    EXPECT_EQ (pad.lowPassReadout->getBounds(), juce::Rectangle<int> (264, 66, 176, 50));
    EXPECT_FALSE (pad.lowPassToggle->title->isVisible());
    EXPECT_EQ (pad.lowPassToggle->titleHeight, 0);

    // x = (int) (40 log2 (f / 12)), y = (int) (33 + 200 (24 - r) / 48).
    const struct { float cutoff, resonance; juce::Point<int> expected; } cases[] = {
        { 8000.0f, 0.0f, { 375, 133 } },
        { 100.0f, 0.0f, { 122, 133 } },
        { 12.0f, 24.0f, { 0, 33 } },
        { 20000.0f, -24.0f, { 428, 233 } },
        { 6.0f, 30.0f, { -40, 8 } },
    };

    // E.g. 8000 Hz: 40 log2 (8000 / 12) = 40 x 9.38 = 375.2, truncated to 375; 0 dB gives 33 + 200
    // x 24 / 48 = 133. 6 Hz gives 40 log2 (0.5) = -40 and 30 dB gives 33 - 25 = 8, so positions
    // are not clamped to the pad.
    for (const auto& k : cases)
        EXPECT_EQ (pad.handleFor (k.cutoff, k.resonance), k.expected) << k.cutoff << " Hz, " << k.resonance << " dB";

    // The handles start at the defaults of 8000 Hz and 100 Hz at 0 dB.
    EXPECT_EQ (pad.lowPassHandle, juce::Point<int> (375, 133));
    EXPECT_EQ (pad.highPassHandle, juce::Point<int> (122, 133));

    setProductValue (TP::highPassResonance, 12.0f);
    pad.timerCallback();
    // 12 dB moves the handle to y = 33 + 200 x 12 / 48 = 83 once the tick has run.
    EXPECT_EQ (pad.highPassHandle, juce::Point<int> (122, 83));

    // Values a plain cast could not convert give the int range's ends, not undefined behaviour.
    EXPECT_EQ (pad.handleFor (0.0f, 0.0f).x, toIntTruncated (-std::numeric_limits<float>::infinity()));
}

TEST_F (DoubleFilterTest, APressMovesTheNearerFilterAndDragsSetCutoffAndResonance)
{
    auto& pad = placePad();

    const struct
    {
        const char* what;
        bool lowPassOn, highPassOn;
        juce::Point<int> press, dragTo;
        bool movesLowPass, movesHighPass;
        float expectedCutoff, expectedResonance;
    } cases[] = {
        // With the handles at x = 200 and 300 on y = 133, the middle is x = 250.
        { "exactly halfway moves the high-pass filter", true, true, { 250, 133 }, { 220, 133 }, false, true,
          20.0f * std::pow (1000.0f, 0.5f), 0.0f },
        { "nearer the low-pass handle moves the low-pass filter", true, true, { 251, 133 }, { 220, 133 }, true, false,
          20.0f * std::pow (1000.0f, 0.5f), 0.0f },
        { "only the low-pass on moves it wherever the press", true, false, { 200, 133 }, { 440, 133 }, true, false, 20000.0f, 0.0f },
        { "only the high-pass on moves it wherever the press", false, true, { 300, 133 }, { 0, 133 }, false, true, 20.0f, 0.0f },
        { "a drag below the pad gives the resonance minimum", true, true, { 200, 133 }, { 200, 400 }, false, true,
          20.0f * std::pow (1000.0f, 200.0f / 440.0f), -24.0f },
        { "a drag into the title gives the resonance maximum", true, true, { 200, 133 }, { 200, 5 }, false, true,
          20.0f * std::pow (1000.0f, 200.0f / 440.0f), 24.0f },
        { "with both filters off a press drags nothing", false, false, { 200, 133 }, { 300, 200 }, false, false, 0.0f, 0.0f },
        { "a press in the title drags nothing", true, true, { 200, 20 }, { 300, 200 }, false, false, 0.0f, 0.0f },
    };

    for (const auto& k : cases)
    {
        // Every case starts from default cutoffs and resonances, so the unmoved filter can be
        // checked against 100 Hz and 8000 Hz.
        for (int index : { TP::lowPassCutoff, TP::lowPassResonance, TP::highPassCutoff, TP::highPassResonance })
            setProductValue (index, productParameter (index)->defaultValue);

        setProductValue (TP::lowPassOn, k.lowPassOn ? 1.0f : 0.0f);
        setProductValue (TP::highPassOn, k.highPassOn ? 1.0f : 0.0f);
        // The tick reads the switches first; the handles are set afterwards so the tick does not
        // move them.
        pad.timerCallback();
        // At x = 250 both handles are 50 pixels away; that tie goes to the high-pass filter.
        pad.highPassHandle = { 200, 133 };
        pad.lowPassHandle = { 300, 133 };

        HostEventRecorder lowCutoff (*productHost (TP::lowPassCutoff));
        HostEventRecorder highResonance (*productHost (TP::highPassResonance));
        press (pad, k.press);
        drag (pad, k.dragTo);
        release (pad, k.dragTo);

        // When neither filter should move, these still pick the high-pass pair, but only the
        // checks below the condition use them.
        const int cutoff = k.movesLowPass ? TP::lowPassCutoff : TP::highPassCutoff;
        const int resonance = k.movesLowPass ? TP::lowPassResonance : TP::highPassResonance;

        if (k.movesLowPass || k.movesHighPass)
        {
            EXPECT_NEAR (productValue (cutoff), k.expectedCutoff, k.expectedCutoff * 1.0e-3f) << k.what;
            EXPECT_NEAR (productValue (resonance), k.expectedResonance, 0.01f) << k.what;
            EXPECT_EQ (pad.lowPassSelected, k.movesLowPass) << k.what;
        }

        if (! k.movesHighPass)
        {
            EXPECT_NEAR (productValue (TP::highPassCutoff), 100.0f, 0.01f) << k.what;
        }

        if (! k.movesLowPass)
        {
            EXPECT_NEAR (productValue (TP::lowPassCutoff), 8000.0f, 0.01f) << k.what;
        }

        // The low-pass cutoff sees exactly one gesture, with its value changes inside, when it is
        // the filter dragged, and nothing otherwise.
        EXPECT_EQ (lowCutoff.events, k.movesLowPass ? "[v]" : "") << k.what << ": one gesture from press to release";
        EXPECT_FALSE (pad.dragging) << k.what;
    }
}

TEST_F (DoubleFilterTest, ThePressOnAToggleOnlySwitchesItsFilter)
{
    auto& pad = placePad();
    const float cutoff = productValue (TP::lowPassCutoff);
    const float resonance = productValue (TP::lowPassResonance);

    // The click lands inside the low-pass toggle's button, not on the pad's drag area.
    click (*pad.lowPassToggle->button, { 40, 12 });

    EXPECT_EQ (productValue (TP::lowPassOn), 0.0f) << "the toggle switched its filter";
    EXPECT_EQ (productValue (TP::lowPassCutoff), cutoff) << "no drag started under the toggle";
    EXPECT_EQ (productValue (TP::lowPassResonance), resonance);
    EXPECT_EQ (productValue (TP::highPassCutoff), 100.0f);
    EXPECT_FALSE (pad.dragging);

    // The pad's own lowPassOn field only changes at the next tick.
    pad.timerCallback();
    EXPECT_FALSE (pad.lowPassOn);
}

TEST_F (DoubleFilterTest, TheResponseStaysInsideTheDrawnRange)
{
    auto& pad = placePad();
    const float T = 33.0f, D = 200.0f, W = 440.0f;
    // Turns a curve y back into dB: y = T gives 24 and y = T + D gives -24.
    const auto levelAt = [T, D] (float y) { return 24.0f - (y - T) * 48.0f / D; };
    // A level outside -24..24 marks a case whose highest point is not checked.
    const float unchecked = 100.0f;

    const struct
    {
        const char* what;
        bool lowPassOn, highPassOn;
        float lowPassCutoff, lowPassResonance;
        float highestLevel, lowestLevel;
    } cases[] = {
        { "both off: a flat line at 0 dB", false, false, 8000.0f, 0.0f, 0.0f, 0.0f },
        { "a +24 dB peak is drawn at +23 dB", true, false, 1000.0f, 24.0f, 23.0f, -23.0f },
        { "a low-pass at its lowest cutoff falls to -23 dB and no further", true, false, 20.0f, 0.0f, unchecked, -23.0f },
    };

    for (const auto& k : cases)
    {
        setProductValue (TP::lowPassOn, k.lowPassOn ? 1.0f : 0.0f);
        setProductValue (TP::highPassOn, k.highPassOn ? 1.0f : 0.0f);
        setProductValue (TP::lowPassCutoff, k.lowPassCutoff);
        setProductValue (TP::lowPassResonance, k.lowPassResonance);
        pad.timerCallback();
        snapshot (pad);

        // The column points, without the bottom corners that close the outline.
        float highest = 1.0e9f, lowest = -1.0e9f;
        int columns = 0;

        for (juce::PathFlatteningIterator i (pad.curve); i.next();)
        {
            // Points at x >= W and the closing segment belong to the outline's bottom corners, not
            // to the response.
            if (i.x2 >= W || i.closesSubPath)
                continue;

            highest = std::min (highest, i.y2);
            lowest = std::max (lowest, i.y2);
            ++columns;
        }

        // One curve point per pixel column of the 440-pixel pad.
        EXPECT_EQ (columns, 440) << k.what;
        if (k.highestLevel != unchecked)
        {
            EXPECT_NEAR (levelAt (highest), k.highestLevel, 0.01f) << k.what;
        }
        EXPECT_NEAR (levelAt (lowest), k.lowestLevel, 0.01f) << k.what;
    }
}

TEST_F (DoubleFilterTest, ReadoutsGiveEachFiltersSettingsInItsState)
{
    auto& pad = placePad();
    setProductValue (TP::lowPassCutoff, 1000.0f);
    setProductValue (TP::lowPassResonance, -6.0f);
    setProductValue (TP::highPassOn, 0.0f);
    pad.timerCallback();
    snapshot (pad);

    // The readout gives the cutoff as whole hertz and the resonance with one decimal, on two
    // lines; an enabled filter's readout is white and a disabled one's grey, still showing its
    // values.
    EXPECT_EQ (pad.lowPassReadout->getText(), "1000 Hz\n-6.0 dB");
    EXPECT_EQ (pad.highPassReadout->getText(), "100 Hz\n0.0 dB");
    EXPECT_EQ (pad.lowPassReadout->findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (pad.highPassReadout->findColour (juce::Label::textColourId).getARGB(), 0xff808080u);
}

TEST_F (DoubleFilterTest, ASwitchReadsOnFromHalfAtAttachButFromAnyChangeAfterwards)
{
    // The soft switch starts at 0.3; at attach it is read against a half threshold, so it reads as
    // off.
    auto& pad = placePad (TP::softSwitch);
    ASSERT_NEAR (productValue (TP::softSwitch), 0.3f, 1.0e-6f);
    EXPECT_FALSE (pad.lowPassOn) << "0.3 at attach reads as off";

    setProductValue (TP::softSwitch, 0.2f);
    pad.timerCallback();
    EXPECT_TRUE (pad.lowPassOn) << "any value but 0 that arrives as a change reads as on";

    setProductValue (TP::softSwitch, 0.0f);
    pad.timerCallback();
    EXPECT_FALSE (pad.lowPassOn);
}

TEST_F (DoubleFilterTest, RightClickOpensNothingAndMovesNothing)
{
    auto& pad = placePad();
    HostEventRecorder cutoff (*productHost (TP::highPassCutoff));

    // Both the press and the drag use the right button, and the toggle is then right-clicked as
    // well.
    press (pad, { 122, 133 }, true);
    drag (pad, { 300, 200 }, true);
    release (pad, { 300, 200 });
    click (*pad.lowPassToggle->button, { 40, 12 }, true);

    // None of this asks the editor, opens a gesture on the high-pass cutoff, or switches the
    // low-pass filter.
    EXPECT_TRUE (delegate.calls.empty());
    EXPECT_EQ (cutoff.events, "");
    EXPECT_EQ (productValue (TP::lowPassOn), 1.0f);
}

TEST_F (DoubleFilterTest, AFilterWithoutItsHostParametersStaysInert)
{
    auto linked = productParameters ({ TP::meter, TP::lowPassOn, TP::highPassCutoff, TP::highPassResonance, TP::highPassOn });
    // The meter takes the low-pass cutoff's place and the low-pass resonance's slot in the linked
    // list.
    auto& pad = placeOnProduct (std::make_unique<DoubleFilterContainer> (productParameter (TP::meter), linked, "Half"), { 0, 0, 440, 233 });

    // The low-pass readout stays empty while the high-pass one still shows its values.
    snapshot (pad);
    EXPECT_EQ (pad.lowPassReadout->getText(), "");
    EXPECT_EQ (pad.highPassReadout->getText(), "100 Hz\n0.0 dB");

    pad.lowPassHandle = { 300, 133 };
    pad.highPassHandle = { 0, 133 };
    // The press sits on the low-pass handle, 0 pixels away against 300 for the high-pass one, so
    // the low-pass filter is chosen and the drag writes nothing.
    press (pad, { 300, 133 });
    drag (pad, { 320, 150 });
    release (pad, { 320, 150 });
    EXPECT_EQ (productValue (TP::highPassCutoff), 100.0f) << "only the missing low-pass filter was picked";
}
