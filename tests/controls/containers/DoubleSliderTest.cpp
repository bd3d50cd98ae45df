/*
 * Tests a two-mark frequency track over two parameters of the test tree: which mark or the band a
 * press grabs, how drags turn x into a value on a logarithmic 20..20000 Hz scale, when the marks
 * follow parameter changes, how values read as text, how colours given as float bit patterns are
 * drawn and dimmed, and what right clicks and a parameter without a host parameter do. Parameter
 * changes reach the marks only through timerCallback, so setMarks writes both values and then
 * ticks once.
 */
#include "TestParameterTree.h"

#include "controls/containers/DoubleSliderContainer.h"

#include <cmath>
#include <cstring>

using TP = TestParameter::Index;

namespace
{
    // Builds a float with exactly the given bit pattern, as the colour test needs for NaN and
    // denormal patterns.
    float floatWithBits (juce::uint32 bits)
    {
        float value = 0.0f;
        // memcpy copies the bits without any float arithmetic, so a signalling NaN pattern reaches
        // the container unchanged.
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // The frequency at a position of the 20..20000 Hz track.
    float frequencyAt (float position)
    {
        // Position 0 gives 20 Hz and 1 gives 20000 Hz; 1/3 gives 20 * 10 = 200 Hz and 0.5 gives 20
        // * 31.62 = 632.46 Hz.
        return 20.0f * std::pow (1000.0f, position);
    }
}

class DoubleSliderTest : public TestTreeFixture
{
protected:
    // A 400 x 100 track under a 33-pixel title, over the high-pass cutoff (first mark) and the
    // low-pass cutoff (second mark).
    DoubleSliderContainer& placeTrack (Parameter* first, Parameter* second, std::vector<float> colours = {})
    {
        // On the 400-pixel track a position p sits at x = 400 p, so a press at x = 140 means
        // position 0.35.
        return placeOnProduct (std::make_unique<DoubleSliderContainer> (first, second, "Band", colours), { 0, 0, 400, 100 });
    }

    // Both values are written before the single tick, because the marks do not move until
    // timerCallback runs.
    void setMarks (DoubleSliderContainer& track, float first, float second)
    {
        setProductValue (TP::highPassCutoff, first);
        setProductValue (TP::lowPassCutoff, second);
        track.timerCallback();
    }
};

// With the marks at 1/3 and 2/3 (x about 133 and 267), a press at x = 140 is 7 pixels from the
// first mark and grabs it.
TEST_F (DoubleSliderTest, PressesGrabTheNearerMarkOrTheBandAndDragsSetTheFrequencies)
{
    auto& track = placeTrack (productParameter (TP::highPassCutoff), productParameter (TP::lowPassCutoff));
    ASSERT_EQ (track.titleHeight, 33);

    const float third = frequencyAt (1.0f / 3.0f);        // 200 Hz
    const float twoThirds = frequencyAt (2.0f / 3.0f);    // 2000 Hz
    const float middle = frequencyAt (0.5f);              // 632.46 Hz

    // A band drag of 40 pixels shifts both positions by 0.1; a drag to x = 400 shifts them by 0.5,
    // so the second stops at 20000 Hz while the first still reaches 1/3 + 0.5.
    const struct
    {
        const char* what;
        float first, second;      // values before the press
        juce::Point<int> press, dragTo;
        float expectedFirst, expectedSecond;
        const char* firstEvents;
        const char* secondEvents;
    } cases[] = {
        { "a press between the marks but near the first grabs the first", third, twoThirds, { 140, 60 }, { 140, 60 },
          frequencyAt (0.35f), twoThirds, "[v]", "" },
        { "a press in the band drags both marks", third, twoThirds, { 200, 60 }, { 240, 60 },
          frequencyAt (1.0f / 3.0f + 0.1f), frequencyAt (2.0f / 3.0f + 0.1f), "[v]", "[v]" },
        { "a band drag stops the mark that reaches an end", third, twoThirds, { 200, 60 }, { 400, 60 },
          frequencyAt (1.0f / 3.0f + 0.5f), 20000.0f, "[v]", "[v]" },
        { "a press left of both marks grabs the first", third, twoThirds, { 40, 60 }, { 40, 60 },
          frequencyAt (0.1f), twoThirds, "[v]", "" },
        { "a press right of both marks grabs the second", third, twoThirds, { 360, 60 }, { 360, 60 },
          third, frequencyAt (0.9f), "", "[v]" },
        { "equal distances grab the second mark", middle, middle, { 100, 60 }, { 100, 60 },
          middle, frequencyAt (0.25f), "", "[v]" },
        { "a single mark dragged beyond an end gives the range's end", third, twoThirds, { 360, 60 }, { -50, 60 },
          third, 20.0f, "", "[v]" },
        { "a press in the title does nothing", third, twoThirds, { 200, 10 }, { 300, 10 }, third, twoThirds, "", "" },
    };

    // When both marks sit at 0.5 (x = 200), a press at x = 100 grabs the second, which then moves
    // below the first to 0.25.
    for (const auto& k : cases)
    {
        // Each case resets both marks first, so no case depends on where the previous drag left
        // them.
        setMarks (track, k.first, k.second);

        // The recorders are built after setMarks, so the event strings cover only this press, drag
        // and release; an empty string means that parameter saw no events.
        HostEventRecorder first (*productHost (TP::highPassCutoff));
        HostEventRecorder second (*productHost (TP::lowPassCutoff));
        press (track, k.press);
        drag (track, k.dragTo);
        release (track, k.dragTo);

        // The tolerance is relative, 0.1 % of the expected frequency.
        EXPECT_NEAR (productValue (TP::highPassCutoff), k.expectedFirst, k.expectedFirst * 1.0e-3f) << k.what;
        EXPECT_NEAR (productValue (TP::lowPassCutoff), k.expectedSecond, k.expectedSecond * 1.0e-3f) << k.what;
        EXPECT_EQ (first.events, k.firstEvents) << k.what;
        EXPECT_EQ (second.events, k.secondEvents) << k.what;
        // Every case, including the press in the 33-pixel title, must end with no drag in
        // progress.
        EXPECT_EQ (track.dragMode, DoubleSliderContainer::DragMode::none) << k.what;
    }
}

// A position is log(f / 20) / log(1000), the inverse of frequencyAt.
TEST_F (DoubleSliderTest, MarksFollowTheValuesOnALogarithmicTrack)
{
    auto& track = placeTrack (productParameter (TP::highPassCutoff), productParameter (TP::lowPassCutoff));

    // At attach: 100 Hz and 8000 Hz.
    EXPECT_NEAR (track.firstPosition, std::log (5.0f) / std::log (1000.0f), 1.0e-4f);
    // 8000 Hz is 400 times 20 Hz, hence log(400); 632.4555 Hz below is 20 * sqrt(1000), position
    // 0.5.
    EXPECT_NEAR (track.secondPosition, std::log (400.0f) / std::log (1000.0f), 1.0e-4f);

    setProductValue (TP::lowPassCutoff, 632.4555f);
    EXPECT_NEAR (track.secondPosition, std::log (400.0f) / std::log (1000.0f), 1.0e-4f) << "moved only at the tick";
    track.timerCallback();
    EXPECT_NEAR (track.secondPosition, 0.5f, 1.0e-4f);
}

TEST_F (DoubleSliderTest, ValuesReadInWholeHertzRoundedHalfAway)
{
    // The gain parameter is used as the second mark to reach negative values; its label still
    // carries the " Hz" unit.
    auto& track = placeTrack (productParameter (TP::lowPassCutoff), productParameter (TP::gain));

    const struct { int index; float value; const char* first; const char* second; } cases[] = {
        { TP::lowPassCutoff, 440.4f, "440 Hz", nullptr },
        { TP::lowPassCutoff, 440.5f, "441 Hz", nullptr },
        { TP::gain, -2.5f, nullptr, "-3 Hz" },
        { TP::gain, -2.4f, nullptr, "-2 Hz" },
    };

    for (const auto& k : cases)
    {
        setProductValue (k.index, k.value);
        // This confirms the parameter keeps the unrounded value, so the rounding checked below
        // happens in the label text.
        ASSERT_NEAR (productValue (k.index), k.value, 1.0e-4f);
        track.timerCallback();

        // A null expectation leaves that mark's label unchecked for the case.
        if (k.first != nullptr)
        {
            EXPECT_EQ (track.firstLabel->getText(), k.first);
        }

        if (k.second != nullptr)
        {
            EXPECT_EQ (track.secondLabel->getText(), k.second);
        }
    }
}

// colourFromBits must return the float's bits as ARGB unchanged, including the NaN, denormal and
// zero patterns listed.
TEST_F (DoubleSliderTest, ColoursArriveBitForBitAndOnlyTheBandDims)
{
    // Opaque colours with a red byte from 0x80 up are NaN patterns as floats (0xff80a0b0 a
    // signalling one, which any arithmetic or widening to double would quieten); a transparent
    // one is a denormal.
    for (const juce::uint32 bits : { 0xff204060u, 0xff80a0b0u, 0xffff6759u, 0x0012abcdu, 0x7f800001u, 0u })
        EXPECT_EQ (DoubleSliderContainer::colourFromBits (floatWithBits (bits)).getARGB(), bits) << std::hex << bits;

    const juce::uint32 left = 0xff204060u, band = 0xff80a0b0u, right = 0xffff6759u;
    auto& track = placeTrack (productParameter (TP::highPassCutoff), productParameter (TP::lowPassCutoff),
                              { floatWithBits (left), floatWithBits (band), floatWithBits (right) });
    // Positions 0.25 and 0.75 put the marks at x = 100 and 300, splitting the track into left,
    // band and right segments.
    setMarks (track, frequencyAt (0.25f), frequencyAt (0.75f));

    // Segments end at x = 100 and 300; y = 40 lies in the track above the value texts.
    EXPECT_TRUE (coloursNear (pixel (track, 50, 40), juce::Colour (left)));
    EXPECT_TRUE (coloursNear (pixel (track, 200, 40), juce::Colour (band)));
    EXPECT_TRUE (coloursNear (pixel (track, 350, 40), juce::Colour (right)));
    EXPECT_TRUE (coloursNear (pixel (track, 100, 60), juce::Colour (0xffffffff))) << "the first mark's handle";

    // Dimming drops only the band segment to alpha 0x4c; the outer segments keep their full
    // colours.
    track.setDimmed (true);
    EXPECT_TRUE (coloursNear (pixel (track, 50, 40), juce::Colour (left)));
    EXPECT_TRUE (coloursNear (pixel (track, 200, 40), juce::Colour (band).withAlpha (static_cast<juce::uint8> (0x4c))));
    EXPECT_TRUE (coloursNear (pixel (track, 350, 40), juce::Colour (right)));

    // Fewer than three values keep the default colours.
    DoubleSliderContainer plain (productParameter (TP::highPassCutoff), productParameter (TP::lowPassCutoff), "", { 1.0f, 2.0f });
    // A colour list of fewer than three entries is ignored and the three default colours remain,
    // the band one being 0xff00b8f8.
    ASSERT_EQ (plain.colours.size(), 3u);
    EXPECT_EQ (plain.colours[1].getARGB(), 0xff00b8f8u);
}

TEST_F (DoubleSliderTest, RightClickOffersBothParametersAndMovesNothing)
{
    auto& track = placeTrack (productParameter (TP::highPassCutoff), productParameter (TP::lowPassCutoff));
    const float first = productValue (TP::highPassCutoff);
    const float second = productValue (TP::lowPassCutoff);

    HostEventRecorder events (*productHost (TP::highPassCutoff));
    // The press and drag carry the right-button flag; the release does not.
    press (track, { 200, 60 }, true);
    drag (track, { 300, 60 }, true);
    release (track, { 300, 60 });

    // One right press makes a single delegate call listing both parameters, first mark first, and
    // changes no value or host event.
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 2u);
    EXPECT_EQ (delegate.calls[0][0].displayName, "HIGH PASS CUTOFF");
    EXPECT_EQ (delegate.calls[0][0].parameter, productParameter (TP::highPassCutoff));
    EXPECT_EQ (delegate.calls[0][1].displayName, "LOW PASS CUTOFF");
    EXPECT_FALSE (delegate.calls[0][1].useCustomRange);
    EXPECT_EQ (productValue (TP::highPassCutoff), first);
    EXPECT_EQ (productValue (TP::lowPassCutoff), second);
    EXPECT_EQ (events.events, "");
}

TEST_F (DoubleSliderTest, AMarkWithoutAHostParameterStaysInert)
{
    // The meter parameter has no host parameter, so the first mark takes no presses and shows no
    // text.
    auto& track = placeTrack (productParameter (TP::meter), productParameter (TP::lowPassCutoff));
    EXPECT_EQ (track.firstHostParameter, nullptr);

    press (track, { 20, 60 });
    drag (track, { 60, 60 });
    release (track, { 60, 60 });
    track.timerCallback();
    // The snapshot paints the track once with the inert first mark.
    snapshot (track);

    EXPECT_EQ (track.firstLabel->getText(), "");
    // The press at x = 20 lies far nearer the first mark than the second, so the second must keep
    // its attach value of 8000 Hz.
    EXPECT_NEAR (productValue (TP::lowPassCutoff), 8000.0f, 0.01f) << "the other mark was not grabbed";
}
