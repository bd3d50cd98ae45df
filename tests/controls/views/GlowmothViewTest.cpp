/*
 * Tests the glow-moth view: note names and readout texts, the readout labels, four wings whose
 * width and brightness follow meter values, how the meter buffer is found, and repaints. moth()
 * builds the container with a meter lookup and places it. write() stores values into the kernel's
 * meter channels in order. timerCallback() then reads them: channels 0 and 1 set the fore and hind
 * wings, and channels 2 and 3 set the left and right readouts. Wings 0 and 2 are the left fore and
 * hind wings, and wings 1 and 3 the right ones.
 */
#include "ViewFixture.h"

#include "controls/views/GlowmothViewContainer.h"

#include "tests/editor/RepaintRecorder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using VP = ViewParameter::Index;

class GlowmothViewFixture : public ViewFixture
{
protected:
    // The meter lookup is set before placing, so the container can find its buffer from the first
    // tick.
    GlowmothViewContainer& moth (int meter = VP::glowMeter, juce::Rectangle<int> bounds = { 0, 0, 400, 300 })
    {
        auto view = std::make_unique<GlowmothViewContainer> (productParameter (meter), "Moth");
        view->meterLookup = productMeters();
        return placeOnProduct (std::move (view), bounds);
    }

    // Writes the moth's meter values as the audio thread does.
    void write (int meter, std::initializer_list<float> values)
    {
        // Channels are filled from 0 upward, one per value, so a two-value list writes only
        // channels 0 and 1.
        int channel = 0;
        for (float value : values)
            product.kernel.writeMeterValue (meter, channel++, value);
    }
};

TEST_F (GlowmothViewFixture, NotesAreNamedWithTheirOctaveForAnyNoteNumber)
{
    // For the usual range the octave is note / 12 - 1 and the name is note mod 12. For example 69
    // gives 5 and A, which makes A4.
    const struct { int note; const char* name; } cases[] = {
        { 60, "C4" }, { 69, "A4" }, { 0, "C-1" }, { 11, "B-1" }, { 127, "G9" },
        { -1500, "C-126" },
        // Far below the table's usual reach the name still comes from it.
        { -241, "B-21" }, { -1820, "E-152" },
    };

    for (const auto& k : cases)
        EXPECT_EQ (noteName (k.note), k.name) << k.note;
}

TEST_F (GlowmothViewFixture, ReadoutTextsNameNoteDeviationAndFrequency)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // The middle line is the distance from the nearest note in semitones, to two decimals. For 445
    // Hz that is 12 * log2 (445 / 440) ≈ 0.196, shown as +0.20. Zero, negative, NaN and infinite
    // frequencies all name note -1500.
    const struct { float frequency; const char* text; } cases[] = {
        { 440.0f, "A4\n0.00\n440.0Hz" },
        { 445.0f, "A4\n+0.20\n445.0Hz" },
        { 435.0f, "A4\n-0.20\n435.0Hz" },
        { 262.0f, "C4\n+0.02\n262.0Hz" },
        { 0.0f, "C-126\n0.00\n0.0Hz" },
        { -5.0f, "C-126\n0.00\n-5.0Hz" },
        { nan, "C-126\n0.00\n0.0Hz" },
        { inf, "C-126\n0.00\n0.0Hz" },
        { 1.0e-9f, "C#-33\n-0.14\n0.0Hz" }, // note -395
    };

    // For 1e-9 Hz, 69 + 12 * log2 (1e-9 / 440) ≈ -395.14, which gives note -395 and -0.14.
    for (const auto& k : cases)
        EXPECT_EQ (noteText (k.frequency), k.text) << k.frequency;
}

TEST_F (GlowmothViewFixture, ReadoutsFollowTheirFrequenciesOnceTheyDifferFromZero)
{
    auto& view = moth();

    // Below the 33-pixel title, c = 0.18 * 420 = 75.6: labels 75 high at the bottom corners.
    EXPECT_EQ (view.leftReadout->getBounds(), juce::Rectangle<int> (0, 224, 100, 75));
    // Each label is a quarter of the 400-pixel width. The labels end at y = 299.
    EXPECT_EQ (view.rightReadout->getBounds(), juce::Rectangle<int> (300, 224, 100, 75));
    // The font is 0.3 of c: 0.3 * 75.6 = 22.68.
    EXPECT_NEAR (view.readoutFont.getHeight(), 22.68f, 1.0e-3f);
    EXPECT_EQ (view.leftReadout->findColour (juce::Label::textColourId), juce::Colour (0xff54bd61));
    EXPECT_EQ (view.rightReadout->findColour (juce::Label::textColourId), juce::Colour (0xff00b8f8));
    EXPECT_EQ (view.leftReadout->getJustificationType(), juce::Justification::left);
    EXPECT_EQ (view.rightReadout->getJustificationType(), juce::Justification::right);

    // Before anything is written, both frequencies are zero and both labels stay empty.
    view.timerCallback();
    EXPECT_EQ (view.leftReadout->getText(), "");
    EXPECT_EQ (view.rightReadout->getText(), "");

    write (VP::glowMeter, { 0.0f, 0.0f, 440.0f, 0.0f });
    view.timerCallback();
    EXPECT_EQ (view.leftReadout->getText(), "A4\n0.00\n440.0Hz");
    EXPECT_EQ (view.rightReadout->getText(), "");

    // The left readout has shown a frequency before, so it keeps following its channel back to
    // zero. The right one starts only now.
    write (VP::glowMeter, { 0.0f, 0.0f, 0.0f, 445.0f });
    view.timerCallback();
    EXPECT_EQ (view.leftReadout->getText(), "C-126\n0.00\n0.0Hz");
    EXPECT_EQ (view.rightReadout->getText(), "A4\n+0.20\n445.0Hz");
}

TEST_F (GlowmothViewFixture, WingsSpanAQuarterOfTheWidthOpenAndCloseTowardTheMiddle)
{
    // Wing bounds are set only by timerCallback().
    auto& view = moth();

    // Unplaced until the first values arrive.
    for (auto& wing : view.wings)
        EXPECT_TRUE (wing->getBounds().isEmpty());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    const struct
    {
        float value;
        juce::Rectangle<int> left;
        juce::Rectangle<int> right;
    } cases[] = {
        { 0.0f, { 100, 0, 99, 300 }, { 200, 0, 100, 300 } },
        { 0.5f, { 150, 0, 49, 300 }, { 200, 0, 50, 300 } },
        { 1.0f, { 199, 0, 1, 300 }, { 200, 0, 0, 300 } },
        { 2.0f, { 199, 0, 101, 300 }, { 100, 0, 100, 300 } }, // turned over
        { -3.0f, { 100, 0, 99, 300 }, { 200, 0, 100, 300 } }, // below 0 counts as open
        { nan, { 100, 0, 99, 300 }, { 200, 0, 100, 300 } },
        { inf, { 199, 0, 100000 - 199 + 100, 300 }, { -99700, 0, 99900, 300 } }, // limited to 1000
    };

    // Value v is first limited to 0 .. 1000, and NaN or negative values count as 0. A left wing
    // spans x = 100 + 100v to 199, and a right wing spans 200 to 300 - 100v. Once they cross, the
    // rectangle is normalised, so it flips over. For v = 2 the left wing spans 199 to 300, which
    // is 101 wide.
    for (const auto& k : cases)
    {
        write (VP::glowMeter, { k.value, k.value, 0.0f, 0.0f });
        view.timerCallback();

        for (int index : { 0, 2 })
            EXPECT_EQ (view.wings[static_cast<size_t> (index)]->getBounds(), k.left) << "wing " << index << ", value " << k.value;
        for (int index : { 1, 3 })
            EXPECT_EQ (view.wings[static_cast<size_t> (index)]->getBounds(), k.right) << "wing " << index << ", value " << k.value;
    }

    // Fore and hind wings follow their own values.
    write (VP::glowMeter, { 0.0f, 1.0f, 0.0f, 0.0f });
    // Fore value 0 opens wings 0 and 1, and hind value 1 closes wings 2 and 3.
    view.timerCallback();
    EXPECT_EQ (view.wings[0]->getWidth(), 99);
    EXPECT_EQ (view.wings[2]->getWidth(), 1);
    EXPECT_EQ (view.wings[0]->wingValue, 0.0f);
    EXPECT_EQ (view.wings[3]->wingValue, 1.0f);
}

TEST_F (GlowmothViewFixture, WingsDimAsTheyCloseAndFillTheirOutlines)
{
    auto& view = moth();
    write (VP::glowMeter, { 0.0f, 0.0f, 0.0f, 0.0f });
    view.timerCallback();

    // Open, the right fore wing is the accent and the hind wing white; closed, about 0.685 of them.
    auto& fore = *view.wings[1];
    auto& hind = *view.wings[3];
    // Brightness is b = 1 / (2 - cos v). Fully open, cos 0 = 1 gives b = 1 and the unscaled
    // colour.
    EXPECT_EQ (fore.fillColour(), juce::Colour (0xff00b8f8));
    EXPECT_EQ (hind.fillColour(), juce::Colour (0xffffffff));

    const auto foreImage = render (fore);
    EXPECT_TRUE (coloursNear (foreImage.getPixelAt (60, 105), juce::Colour (0xff00b8f8), 2)) << "inside the fore wing";
    EXPECT_EQ (foreImage.getPixelAt (60, 30).getAlpha(), 0) << "above it";
    const auto hindImage = render (hind);
    EXPECT_TRUE (coloursNear (hindImage.getPixelAt (40, 200), juce::Colours::white, 2)) << "inside the hind wing";

    // The left wings are mirrored: the root at the right of their box.
    const auto leftFore = render (*view.wings[0]);
    // Mirrored, so the root is at x = 95 near the box's right edge, while x = 1 stays empty.
    EXPECT_EQ (leftFore.getPixelAt (95, 125).getAlpha(), 255);
    EXPECT_EQ (leftFore.getPixelAt (1, 125).getAlpha(), 0);

    fore.wingValue = 1.0f;
    const float b = 1.0f / (2.0f - std::cos (1.0f));
    // The red channel is 0, so only green and blue are checked after scaling.
    EXPECT_EQ (fore.fillColour(), juce::Colour (0, static_cast<juce::uint8> (0xb8 * b), static_cast<juce::uint8> (0xf8 * b)));
    EXPECT_NEAR (b, 0.685f, 1.0e-3f);
}

TEST_F (GlowmothViewFixture, OnlyTheFloatsTheMeterKeepsAreRead)
{
    // A meter of two floats moves the wings but leaves the read-outs empty.
    auto& twoFloats = moth (VP::pulseMeter);
    // A meter too short for the readout channels gives a wing source but no readout source.
    EXPECT_NE (twoFloats.wingSource, nullptr);
    EXPECT_EQ (twoFloats.readoutSource, nullptr);
    write (VP::pulseMeter, { 0.5f, 0.5f });
    twoFloats.timerCallback();
    // Right fore wing: 100 * (1 - 0.5) = 50.
    EXPECT_EQ (twoFloats.wings[1]->getWidth(), 50);
    EXPECT_EQ (twoFloats.leftReadout->getText(), "");

    // A parameter without a buffer leaves everything as built.
    auto& none = moth (VP::mix);
    // VP::mix has no meter buffer, so the tick changes nothing and the wings stay at empty bounds.
    none.timerCallback();
    EXPECT_EQ (none.wingSource, nullptr);
    EXPECT_TRUE (none.wings[1]->getBounds().isEmpty());
    EXPECT_EQ (none.leftReadout->getText(), "");

    // A kernel that publishes its buffers later is found at a later tick.
    auto late = std::make_unique<GlowmothViewContainer> (productParameter (VP::glowMeter), "Late");
    bool published = false;
    // The lookup is called again at each tick while no buffer has been found, so a buffer
    // published later is still picked up.
    late->meterLookup = [&] (int index) { return published ? product.kernel.meterBuffer (index) : nullptr; };
    auto& lateView = placeOnProduct (std::move (late), { 0, 0, 400, 300 });
    // Placement alone gets null from the lookup because nothing has been published yet.
    EXPECT_EQ (lateView.meterBuffer, nullptr);
    published = true;
    write (VP::glowMeter, { 0.0f, 0.0f, 440.0f, 0.0f });
    lateView.timerCallback();
    EXPECT_EQ (lateView.leftReadout->getText(), "A4\n0.00\n440.0Hz");
}

TEST_F (GlowmothViewFixture, RepaintsOnlyWhenAWingValueChanged)
{
    auto& view = moth();
    write (VP::glowMeter, { 0.25f, 0.75f, 0.0f, 0.0f });
    view.timerCallback();
    const auto placed = view.wings[0]->getBounds();

    // The same values again change nothing; a new fore value moves only the fore wings.
    view.timerCallback();
    // Unchanged values leave the bounds untouched, with no repaint.
    EXPECT_EQ (view.wings[0]->getBounds(), placed);
    write (VP::glowMeter, { 0.5f, 0.75f, 0.0f, 0.0f });
    view.timerCallback();
    EXPECT_NE (view.wings[0]->getBounds(), placed);
    // The hind value is kept, since only channel 0 changed.
    EXPECT_EQ (view.lastWingValues[1], 0.75f);
}

TEST_F (GlowmothViewFixture, AnAnimatedFrameRepaintsOnlyWhereTheWingsMoved)
{
    auto& view = moth();
    write (VP::glowMeter, { 0.25f, 0.75f, 440.0f, 0.0f });
    view.timerCallback();

    // The recorder collects every area repainted on the view from here on.
    auto& recorder = RepaintRecorder::attachTo (view);

    const struct { float fore; float hind; } frames[] = {
        { 0.5f, 0.75f },  // the fore wings close a little
        { 0.5f, 0.25f },  // the hind wings open
        { 0.5f, 0.25f },  // nothing changed
    };

    for (const auto& k : frames)
    {
        std::vector<juce::Rectangle<int>> before;
        for (auto& wing : view.wings)
            before.push_back (wing->getBounds());

        recorder.areas.clear();
        write (VP::glowMeter, { k.fore, k.hind, 440.0f, 0.0f });
        view.timerCallback();

        // The union of old and new bounds for each wing that moved. It stays empty when nothing
        // moved.
        juce::Rectangle<int> moved;
        for (size_t i = 0; i < view.wings.size(); ++i)
            if (view.wings[i]->getBounds() != before[i])
                moved = moved.getUnion (before[i]).getUnion (view.wings[i]->getBounds());

        // Areas are clipped to the view, so parts repainted outside it don't count. RectangleList
        // merges overlaps, so the summed area below counts each pixel once.
        juce::RectangleList<int> repainted;
        for (const auto& area : recorder.areas)
            repainted.add (area.getIntersection (view.getLocalBounds()));

        // The read-outs and the rest of the view stay as they were.
        EXPECT_TRUE (moved.contains (repainted.getBounds())) << "repainted " << repainted.getBounds().toString() << " of a frame that moved "
                                                             << moved.toString();
        std::int64_t area = 0;
        for (const auto& r : repainted)
            area += static_cast<std::int64_t> (r.getWidth()) * r.getHeight();
        // When nothing moved, moved is empty, so no area at all may be repainted.
        EXPECT_LE (area, static_cast<std::int64_t> (moved.getWidth()) * moved.getHeight()) << k.fore << ", " << k.hind;
    }

    recorder.detach();
}

TEST_F (GlowmothViewFixture, RightClickOnAWingOrAReadoutOpensTheControlEditor)
{
    auto& view = moth();
    write (VP::glowMeter, { 0.0f, 0.0f, 440.0f, 0.0f });
    view.timerCallback();

    // Both right clicks each open the editor once, with one entry. The final plain click opens
    // nothing, which makes two calls in all.
    click (*view.wings[1], { 60, 105 }, true);
    click (*view.leftReadout, { 10, 10 }, true);
    click (*view.wings[1], { 60, 105 });

    ASSERT_EQ (delegate.calls.size(), 2u);
    for (const auto& call : delegate.calls)
    {
        ASSERT_EQ (call.size(), 1u);
        EXPECT_EQ (call[0].displayName, "MOTH");
        EXPECT_EQ (call[0].parameter, productParameter (VP::glowMeter));
    }
}
