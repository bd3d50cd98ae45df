#include "ViewFixture.h"

#include "controls/views/PhaserViewContainer.h"

#include "engine/dsp/ParameterConverters.h"

#include <cmath>
#include <limits>

using VP = ViewParameter::Index;

class PhaserViewFixture : public ViewFixture
{
protected:
    // 250 wide: one note of the axis is 2 pixels (125 notes from 13 to 138).
    PhaserViewContainer& phaser()
    {
        return placeOnProduct (std::make_unique<PhaserViewContainer> (productParameter (VP::mix), productParameter (VP::cutoff), "Phaser"),
                          { 0, 0, 250, 200 });
    }

    static bool isNotch (juce::Colour c) { return c.getAlpha() > 200 && c.getSaturation() > 0.3f; }

    float centreNotes[2] { 69.0f, 81.0f };
    float spreads[2] { 24.0f, 24.0f };
};

TEST_F (PhaserViewFixture, FrequenciesAndNotesSitOnALogarithmicAxis)
{
    auto& view = phaser();

    const struct { float frequency; float position; } cases[] = {
        { 440.0f, (69.0f - 13.0f) / 125.0f },
        { 880.0f, (81.0f - 13.0f) / 125.0f },
        { 17.32f, 0.0f },   // about note 13, the left edge
        { 23680.0f, 1.0f }, // about note 138, the right edge
    };

    for (const auto& k : cases)
        EXPECT_NEAR (view.positionOfFrequency (k.frequency), k.position, 2.0e-4f) << k.frequency;

    EXPECT_EQ (view.positionOfNote (13.0f), 0.0f);
    EXPECT_EQ (view.positionOfNote (138.0f), 1.0f);
}

TEST_F (PhaserViewFixture, WithoutNotchArraysOnlyGridCentreLineAndFrameShow)
{
    auto& view = phaser();
    const auto image = render (view);

    // 1000 Hz is a major line (white at 0x66), 2000 Hz a minor one (0x1a); nothing between.
    const int major = juce::roundToInt (250.0f * view.positionOfFrequency (1000.0f));
    const int between = juce::roundToInt (250.0f * view.positionOfFrequency (1400.0f));
    EXPECT_NEAR (image.getPixelAt (major, 60).getAlpha(), 0x66, 40);
    EXPECT_EQ (image.getPixelAt (between, 60).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (between, 100).getAlpha(), 0) << "the centre line";

    // The frame's inner half along the left edge, and the bowed bottom edge: at the middle of the
    // width the frame bottom lies near 2H/3 + (H - 2H/3) / 2, so below it nothing is drawn.
    EXPECT_TRUE (coloursNear (image.getPixelAt (1, 100), juce::Colours::white, 12));
    EXPECT_EQ (image.getPixelAt (125, 195).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (125, 5).getAlpha(), 0);
}

TEST_F (PhaserViewFixture, NotchesSitAroundEachRowsCentreCloserForLargerSpreads)
{
    auto& view = phaser();
    view.centreNotes = centreNotes;
    view.spreads = spreads;

    // One notch sits exactly on its row's centre note: 69 in the upper half, 81 in the lower.
    auto image = render (view);
    EXPECT_TRUE (isNotch (image.getPixelAt (112, 60)));  // (69 - 13) * 2
    EXPECT_FALSE (isNotch (image.getPixelAt (112, 140)));
    EXPECT_TRUE (isNotch (image.getPixelAt (136, 140))); // (81 - 13) * 2
    EXPECT_FALSE (isNotch (image.getPixelAt (136, 60)));

    // Two notches lie 1.3 * atanh (0.5) = 0.714 notes either side at spread 24; at spread 49 (a
    // tenth of the distance) they merge at the centre.
    // Notches 1.65 pixels wide at 110.6 and 113.4 cover pixels 110 and 113 and leave 112 clear.
    view.notchCount = 2;
    view.notchWidth = 3.0f;
    spreads[0] = 24.0f;
    image = render (view);
    const float offsetPixels = 2.0f * 1.3f * std::atanh (0.5f);
    EXPECT_TRUE (isNotch (image.getPixelAt (static_cast<int> (112.0f - offsetPixels), 60)));
    EXPECT_TRUE (isNotch (image.getPixelAt (static_cast<int> (112.0f + offsetPixels), 60)));
    EXPECT_FALSE (isNotch (image.getPixelAt (112, 60)));

    spreads[0] = 49.0f;
    image = render (view);
    EXPECT_TRUE (isNotch (image.getPixelAt (112, 60)));

    // The gradient runs across the width: accent at 0.2, green at 0.4 of it.
    view.notchCount = 1;
    view.notchWidth = 8.0f;
    centreNotes[0] = 13.0f + 0.2f * 125.0f;
    centreNotes[1] = 13.0f + 0.4f * 125.0f;
    image = render (view);
    EXPECT_TRUE (coloursNear (image.getPixelAt (50, 60), juce::Colour (0xff00b8f8), 6));
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, 140), juce::Colour (0xff54bd61), 6));
}

TEST_F (PhaserViewFixture, DisplayInputsOutsideTheirRangesDrawNothingWrong)
{
    auto& view = phaser();
    view.centreNotes = centreNotes;
    view.spreads = spreads;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const struct
    {
        const char* what;
        int count;
        float width;
        float opacity;
        float centre;
        float spread;
        bool notchShows;
    } cases[] = {
        { "a note beyond the right edge", 1, 4.0f, 1.0f, 139.0f, 24.0f, false },
        { "a note below the left edge", 1, 4.0f, 1.0f, 12.0f, 24.0f, false },
        { "no notches", 0, 4.0f, 1.0f, 69.0f, 24.0f, false },
        { "a negative count", -3, 4.0f, 1.0f, 69.0f, 24.0f, false },
        { "a huge count is limited", 1 << 30, 4.0f, 1.0f, 69.0f, 24.0f, true },
        { "an opacity of 0", 1, 4.0f, 0.0f, 69.0f, 24.0f, false },
        { "an opacity that is not a number", 1, 4.0f, nan, 69.0f, 24.0f, false },
        { "an opacity above 1", 1, 4.0f, 7.0f, 69.0f, 24.0f, true },
        { "a width that is not a number", 1, nan, 1.0f, 69.0f, 24.0f, false },
        { "an infinite width", 1, inf, 1.0f, 69.0f, 24.0f, false },
        { "a centre that is not a number", 1, 4.0f, 1.0f, nan, 24.0f, false },
        { "an infinite centre", 1, 4.0f, 1.0f, inf, 24.0f, false },
        { "a spread that is not a number", 1, 4.0f, 1.0f, 69.0f, nan, false },
        { "a spread that squeezes the notches to nothing", 1, 4.0f, 1.0f, 69.0f, -1.0e30f, false },
    };

    for (const auto& k : cases)
    {
        view.notchCount = k.count;
        view.notchWidth = k.width;
        view.opacity = k.opacity;
        centreNotes[0] = k.centre;
        spreads[0] = k.spread;
        const auto image = render (view);
        EXPECT_EQ (isNotch (image.getPixelAt (112, 60)), k.notchShows) << k.what;
        EXPECT_TRUE (coloursNear (image.getPixelAt (1, 100), juce::Colours::white, 12)) << k.what << ": the frame";
    }

    view.centreNotes = nullptr;
    EXPECT_FALSE (isNotch (render (view).getPixelAt (136, 140))) << "one array without the other";
}

TEST_F (PhaserViewFixture, DraggingMovesTheFrequency127SemitonesPerWidth)
{
    auto& view = phaser();

    const struct { float start; int move; float expected; } cases[] = {
        { 440.0f, 125, noteToFrequency (frequencyToNote (440.0f) + 63.5f) },
        { 1000.0f, -50, noteToFrequency (frequencyToNote (1000.0f) - 25.4f) },
        { 1000.0f, 250, 20000.0f }, // the host's range stops it
        { 1000.0f, -250, 20.0f },
    };

    for (const auto& k : cases)
    {
        setProductValue (VP::cutoff, k.start);
        HostEventRecorder cutoff (*productHost (VP::cutoff));
        press (view, { 100, 100 });
        EXPECT_EQ (cutoff.events, "") << "the gesture opens at the first move";
        drag (view, { 100 + k.move / 2, 120 });
        drag (view, { 100 + k.move, 90 });
        release (view, { 100 + k.move, 90 });
        EXPECT_NEAR (productValue (VP::cutoff), k.expected, k.expected * 1.0e-3f) << k.start << " moved " << k.move;
        EXPECT_EQ (cutoff.events, "[v]") << "one gesture from the first move to the release";
    }

    // A press on the title counts like one anywhere else.
    setProductValue (VP::cutoff, 440.0f);
    press (*view.title, { 10, 5 });
    drag (*view.title, { 135, 5 });
    release (*view.title, { 135, 5 });
    EXPECT_NEAR (productValue (VP::cutoff), noteToFrequency (frequencyToNote (440.0f) + 63.5f), 2.0f);
}

TEST_F (PhaserViewFixture, RightClickOpensNothingAndMovesNothing)
{
    auto& view = phaser();
    setProductValue (VP::cutoff, 440.0f);

    click (view, { 100, 100 }, true);
    press (view, { 100, 100 }, true);
    drag (view, { 200, 100 }, true);
    release (view, { 200, 100 });

    EXPECT_TRUE (delegate.calls.empty());
    EXPECT_NEAR (productValue (VP::cutoff), 440.0f, 0.01f);
}
