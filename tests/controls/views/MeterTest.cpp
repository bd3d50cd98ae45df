/*
 * Tests the peak meter container on flanger meter parameters: finding the kernel's meter buffer,
 * when a tick repaints, bipolar bar geometry, full-width mono bars and the pulsing background.
 * flangerMeter() sets a hidden title with a 20-pixel title height, stereo, bipolar, linear and
 * narrow. The tests then flip single flags. Values are written straight into the kernel's buffer,
 * and tickCount is read as the number of ticks that led to a repaint.
 */
#include "ControlFixture.h"

#include "controls/views/PeakMeterContainer.h"

using FP = FlangerParameter::Index;

namespace
{
    // The kernel's meter floats, written here as the audio thread would.
    std::atomic<float>* writable (const std::atomic<float>* buffer)
    {
        // The kernel hands out the buffer as const, so the test casts that away to stand in for
        // the audio thread.
        return const_cast<std::atomic<float>*> (buffer);
    }
}

class MeterFixture : public ControlFixture
{
protected:
    PeakMeterContainer& flangerMeter (int index, juce::Rectangle<int> bounds)
    {
        auto meter = std::make_unique<PeakMeterContainer> (parameter (index), "");
        meter->showTitle = false;
        meter->titleHeight = 20;
        meter->stereo = true;
        meter->bipolar = true;
        meter->decibels = false;
        meter->narrow = true;
        return place (std::move (meter), bounds);
    }
};

TEST_F (MeterFixture, FindsItsBufferOnceTheKernelIsPreparedAndFollowsIt)
{
    auto& meter = flangerMeter (FP::lfoAMeter, { 0, 0, 50, 220 });
    EXPECT_EQ (meter.meterBuffer, nullptr); // no buffer before the first prepare, and none inserted

    // prepareToPlay creates the kernel's meter buffers, and the next tick looks up this meter's
    // buffer.
    processor.prepareToPlay (44100.0, 512);
    meter.timerCallback();
    ASSERT_NE (meter.meterBuffer, nullptr);
    EXPECT_EQ (meter.meterBuffer, processor.getKernel().meterBuffer (FP::lfoAMeter));

    auto* buffer = writable (meter.meterBuffer);
    buffer[0] = 0.25f;
    buffer[1] = -0.5f;
    // tickCount rises only on ticks whose values or layout changed.
    const int ticks = meter.tickCount;
    meter.timerCallback();
    EXPECT_EQ (meter.tickCount, ticks + 1);
    EXPECT_EQ (meter.lastValues[0], 0.25f);
    EXPECT_EQ (meter.lastValues[1], -0.5f);

    // No change, no repaint; a stereo switch alone repaints.
    meter.timerCallback();
    EXPECT_EQ (meter.tickCount, ticks + 1);
    // Changing the layout flag alone forces a repaint, even with the same values.
    meter.stereo = false;
    meter.timerCallback();
    EXPECT_EQ (meter.tickCount, ticks + 2);

    // Mono watches only the first value.
    buffer[1] = 0.75f;
    meter.timerCallback();
    EXPECT_EQ (meter.tickCount, ticks + 2);
}

TEST_F (MeterFixture, BipolarBarsRiseAndHangFromTheMiddle)
{
    processor.prepareToPlay (44100.0, 512);
    const auto colour = juce::Colour (0xff00b8f8);
    auto& meter = flangerMeter (FP::envelopeMeter, { 0, 0, 50, 220 });
    meter.setColour (colour);
    auto* buffer = writable (processor.getKernel().meterBuffer (FP::envelopeMeter));

    // Area 20 .. 220, middle at 120. Bars 14 wide at x = 10 and x = 26.
    const struct { float left; float right; int leftTop; int leftBottom; int rightTop; int rightBottom; } cases[] = {
        { 0.5f, -1.0f, 70, 120, 120, 220 },
        { 3.0f, 0.0f, 20, 120, 120, 120 },
    };

    // The bar area runs from the 20-pixel title height down to 220, with the middle at 120. A
    // value v reaches 120 - 100v, limited to the area. So 0.5 tops at 70, -1 hangs to 220, 3 fills
    // to 20, and 0 draws nothing.
    for (const auto& k : cases)
    {
        buffer[0] = k.left;
        buffer[1] = k.right;
        meter.timerCallback();
        const auto image = snapshot (meter);

        auto isBar = [&] (int x, int y) { return coloursNear (image.getPixelAt (x, y), colour, 4); };
        auto isBackground = [&] (int x, int y) { return coloursNear (image.getPixelAt (x, y), colour.withAlpha ((juce::uint8) 0x26), 12); };

        // Rows 20 and 219 are left out, so edge anti-aliasing doesn't decide the test.
        for (int y = 21; y < 219; ++y)
        {
            const bool inLeft = y >= k.leftTop && y < k.leftBottom;
            const bool inRight = y >= k.rightTop && y < k.rightBottom;
            // Outside a bar, its column shows the meter colour at alpha 0x26, with a looser
            // tolerance.
            EXPECT_TRUE (inLeft ? isBar (15, y) : isBackground (15, y)) << "left bar, y " << y << ", value " << k.left;
            EXPECT_TRUE (inRight ? isBar (30, y) : isBackground (30, y)) << "right bar, y " << y << ", value " << k.right;
        }

        // Bars 14 pixels wide at 10 and 26, nothing beside them.
        EXPECT_EQ (image.getPixelAt (9, 150).getAlpha(), 0);
        // The pixel checks put the left bar at 10 to 23 and the right bar at 26 to 39. The columns
        // 9, 24 and 40 are clear.
        EXPECT_FALSE (image.getPixelAt (10, 150).getAlpha() == 0);
        EXPECT_FALSE (image.getPixelAt (23, 150).getAlpha() == 0);
        EXPECT_EQ (image.getPixelAt (24, 150).getAlpha(), 0);
        EXPECT_FALSE (image.getPixelAt (26, 150).getAlpha() == 0);
        EXPECT_FALSE (image.getPixelAt (39, 150).getAlpha() == 0);
        EXPECT_EQ (image.getPixelAt (40, 150).getAlpha(), 0);
    }
}

TEST_F (MeterFixture, AMonoMeterThatIsNotNarrowUsesTheWholeWidth)
{
    processor.prepareToPlay (44100.0, 512);
    auto& meter = flangerMeter (FP::lfoBMeter, { 0, 0, 50, 220 });
    meter.stereo = false;
    // Mono and not narrow, the single bar spans columns 0 to 49.
    meter.narrow = false;
    writable (meter.meterBuffer)[0] = 1.0f;
    meter.timerCallback();

    const auto image = snapshot (meter);
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 30), meter.colour, 4));
    EXPECT_TRUE (coloursNear (image.getPixelAt (49, 30), meter.colour, 4));
}

TEST_F (MeterFixture, PulsingRepaintsEveryTickWithAFadingBackground)
{
    auto& meter = flangerMeter (FP::lfoAMeter, { 0, 0, 50, 220 });
    // No prepareToPlay here, so there is no buffer. Pulsing still counts every tick.
    meter.pulsing = true;
    auto image = snapshot (meter);
    EXPECT_TRUE (coloursNear (image.getPixelAt (15, 100), juce::Colours::white.withAlpha ((juce::uint8) 153), 4));

    meter.timerCallback();
    meter.timerCallback();
    EXPECT_EQ (meter.tickCount, 2);

    meter.tickCount = 196; // about pi / 0.016 ticks
    image = snapshot (meter);
    // At tick 196 the background alpha has fallen from 153 to about 51.
    EXPECT_TRUE (coloursNear (image.getPixelAt (15, 100), juce::Colours::white.withAlpha ((juce::uint8) 51), 8));
}
