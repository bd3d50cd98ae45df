#include "ControlFixture.h"

#include "controls/containers/FilterContainer.h"

#include <cmath>

using FP = FlangerParameter::Index;

class FilterPadFixture : public ControlFixture
{
protected:
    FilterContainer& pad (juce::Rectangle<int> bounds = { 0, 0, 440, 233 })
    {
        auto& p = place (std::make_unique<FilterContainer> (parameter (FP::inputFilterFrequency),
                                                            parameter (FP::inputFilterResonance), "Filter"),
                         bounds);
        return p;
    }

    // The y of the curve's point for pixel column x (the path's vertices after the start).
    static float curveY (const juce::Path& curve, int x)
    {
        juce::Path::Iterator it (curve);
        int column = -1;
        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::lineTo && ++column == x)
                return it.y1;
        }
        return std::nanf ("");
    }

    static std::vector<juce::Point<float>> vertices (const juce::Path& curve)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (curve);
        while (it.next())
            if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::startNewSubPath)
                points.push_back ({ it.x1, it.y1 });
        return points;
    }

    // Asks the pad to redraw as the product editor does, and paints it once.
    static void redraw (FilterContainer& p)
    {
        p.needsRepaint = true;
        p.timerCallback();
        juce::Image image (juce::Image::ARGB, juce::jmax (1, p.getWidth()), juce::jmax (1, p.getHeight()), true);
        juce::Graphics g (image);
        p.paintEntireComponent (g, false);
    }
};

TEST_F (FilterPadFixture, ReadoutShowsFrequencyAndResonance)
{
    auto& p = pad();

    const struct { float frequency; float resonance; const char* text; } cases[] = {
        { 400.0f, 0.0f, "F: 400Hz / Q: 0.00dB" },
        { 20000.0f, -6.0f, "F: 20000Hz / Q: -6.00dB" },
    };

    for (const auto& k : cases)
    {
        setPlainValue (FP::inputFilterFrequency, k.frequency);
        setPlainValue (FP::inputFilterResonance, k.resonance);
        redraw (p);
        EXPECT_EQ (p.readout->getText(), k.text);
    }

    // Read-out below the title: parent 420 high gives h = 21 at y = 33 + 7.
    EXPECT_EQ (p.readout->getBounds(), juce::Rectangle<int> (0, 40, 440, 21));
}

TEST_F (FilterPadFixture, DraggingSetsFrequencyOnANoteAxisAndResonanceLinearly)
{
    auto& p = pad();
    const int T = p.titleHeight; // 33, pad area 33 .. 233

    const struct { int x; int y; float frequency; float resonance; } cases[] = {
        { 220, 133, 632.46f, 0.0f },
        { 0, 233, 20.0f, -24.0f },
        { 440, T, 20000.0f, 24.0f },
        { 220, 300, 632.46f, -24.0f }, // below the pad
    };

    for (const auto& k : cases)
    {
        press (p, { 100, 150 });
        drag (p, { k.x, k.y });
        release (p, { k.x, k.y });
        EXPECT_NEAR (plainValue (FP::inputFilterFrequency), k.frequency, k.frequency * 2.0e-3f) << k.x << ", " << k.y;
        EXPECT_NEAR (plainValue (FP::inputFilterResonance), k.resonance, 0.02f) << k.x << ", " << k.y;
    }

    // A press in the title does not start a drag.
    setPlainValue (FP::inputFilterFrequency, 400.0f);
    click (p, { 300, 5 });
    EXPECT_NEAR (plainValue (FP::inputFilterFrequency), 400.0f, 0.5f);
    EXPECT_FALSE (p.dragging);
}

TEST_F (FilterPadFixture, RightClickOpensBothParametersAndMovesNothing)
{
    auto& p = pad();
    setPlainValue (FP::inputFilterFrequency, 400.0f);

    click (p, { 200, 150 }, true);
    click (*p.readout, { 10, 5 }, true);

    ASSERT_EQ (delegate.calls.size(), 2u);
    for (const auto& call : delegate.calls)
    {
        ASSERT_EQ (call.size(), 2u);
        EXPECT_EQ (call[0].displayName, "INPUT FILTER FREQUENCY");
        EXPECT_EQ (call[0].parameter, parameter (FP::inputFilterFrequency));
        EXPECT_EQ (call[1].displayName, "INPUT FILTER RESONANCE");
        EXPECT_EQ (call[1].parameter, parameter (FP::inputFilterResonance));
    }
    EXPECT_NEAR (plainValue (FP::inputFilterFrequency), 400.0f, 0.5f);
}

TEST_F (FilterPadFixture, CurveFollowsFilterTypeAndFrequency)
{
    auto& p = pad();
    const float middle = 33.0f + 100.0f; // 0 dB lies at the middle of the pad area
    const int column100Hz = 123;         // 12 Hz * 2^(123 / 40) = 100 Hz

    // Low shelf at 0 dB resonance is flat: every column at the middle.
    p.filterType = 5;
    setPlainValue (FP::inputFilterFrequency, 400.0f);
    setPlainValue (FP::inputFilterResonance, 0.0f);
    redraw (p);
    EXPECT_NEAR (curveY (p.curve, 0), middle, 0.01f);
    EXPECT_NEAR (curveY (p.curve, 300), middle, 0.01f);
    auto points = vertices (p.curve);
    EXPECT_EQ (points[points.size() - 2], juce::Point<float> (440.0f, 233.0f * 0.5f));
    EXPECT_EQ (points.back(), juce::Point<float> (440.0f, 233.0f));

    // Type 0 drops straight from the last column to the bottom right corner.
    p.filterType = 0;
    redraw (p);
    points = vertices (p.curve);
    EXPECT_EQ (points[points.size() - 2].x, 439.0f);
    EXPECT_EQ (points.back(), juce::Point<float> (440.0f, 233.0f));
    p.filterType = 5;

    // A low shelf with +12 dB lifts the low end by about 12 dB (50 pixels).
    setPlainValue (FP::inputFilterResonance, 12.0f);
    redraw (p);
    EXPECT_NEAR (curveY (p.curve, 0), middle - 50.0f, 1.0f);
    EXPECT_NEAR (curveY (p.curve, 430), middle, 0.5f);

    // High pass: low columns fall away, and the outline ends along the right edge from mid-height.
    p.filterType = 1;
    setPlainValue (FP::inputFilterResonance, 0.0f);
    redraw (p);
    const float at400 = curveY (p.curve, column100Hz);
    EXPECT_GT (at400, middle + 20.0f);
    points = vertices (p.curve);
    EXPECT_EQ (points[points.size() - 2], juce::Point<float> (440.0f, 233.0f * 0.5f));
    EXPECT_EQ (points.back(), juce::Point<float> (440.0f, 233.0f));

    // Raising the frequency attenuates 100 Hz further.
    setPlainValue (FP::inputFilterFrequency, 2000.0f);
    redraw (p);
    EXPECT_GT (curveY (p.curve, column100Hz), at400 + 20.0f);

    // The last columns sit at the frequency limit and so at the same height.
    EXPECT_EQ (curveY (p.curve, 434), curveY (p.curve, 439));
    EXPECT_NE (curveY (p.curve, 432), curveY (p.curve, 434));
}

TEST_F (FilterPadFixture, NarrowPadsAndResponseZerosGiveAFiniteCurve)
{
    for (int width : { 0, 1, 5, 10, 11, 12 })
    {
        auto& p = pad ({ 0, 0, width, 233 });
        p.filterType = 1;
        redraw (p);
        EXPECT_TRUE (std::isfinite (p.curve.getBounds().getHeight())) << width;
    }

    // A notch tuned onto a column puts a zero in the response.
    auto& p = pad();
    p.filterType = 3;
    setPlainValue (FP::inputFilterFrequency, 12.0f * std::pow (2.0f, 200.0f / 40.0f));
    redraw (p);
    const auto bounds = p.curve.getBounds();
    EXPECT_TRUE (std::isfinite (bounds.getY()) && std::isfinite (bounds.getBottom()));
}

TEST_F (FilterPadFixture, FillUsesTheControlColourAndDimsToFaintAlpha)
{
    auto& p = pad();
    const auto colour = juce::Colour (0xff00b8f8);
    p.setColour (colour);
    p.filterType = 5;
    setPlainValue (FP::inputFilterResonance, 0.0f);
    redraw (p);

    // Flat at the middle (y 133); the gradient runs from y = 116.5 down to the bottom (233).
    auto alphaAt = [] (float y, int top, int bottom)
    {
        const float t = (y - 116.5f) / 116.5f;
        return static_cast<juce::uint8> (juce::roundToInt (static_cast<float> (top) + (static_cast<float> (bottom - top)) * t));
    };

    auto image = snapshot (p);
    EXPECT_TRUE (coloursNear (image.getPixelAt (200, 140), colour.withAlpha (alphaAt (140.5f, 0xff, 0x66)), 8));
    EXPECT_TRUE (coloursNear (image.getPixelAt (200, 230), colour.withAlpha (alphaAt (230.5f, 0xff, 0x66)), 10));
    EXPECT_EQ (image.getPixelAt (200, 120).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (200, 133).getRed(), 100); // the white stroke over a fill without red

    p.setDimmed (true);
    image = snapshot (p);
    EXPECT_TRUE (coloursNear (image.getPixelAt (200, 140), colour.withAlpha (alphaAt (140.5f, 0x66, 0x1a)), 12));
}
