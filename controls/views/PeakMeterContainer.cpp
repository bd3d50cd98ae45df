/*
 * Draws one or two meter bars from the kernel's meter buffer, polled every 33 ms. Each tick asks
 * for the buffer until the kernel has one, and repaints only on a change or while pulsing. Paint
 * loads the buffer again itself rather than using the cached values.
 */
#include "PeakMeterContainer.h"

#include <cmath>

PeakMeterContainer::PeakMeterContainer (Parameter* controlParameter, std::string displayName)
    : UIContainer (controlParameter, std::move (displayName))
{
    startTimer (33);
}

PeakMeterContainer::~PeakMeterContainer()
{
    stopTimer();
}

void PeakMeterContainer::attach (juce::AudioProcessorValueTreeState&)
{
    // A meter reads its kernel's buffer, not the parameter tree.
    lookUpMeterBuffer (meterLookup, parameter, meterBuffer);
}

void PeakMeterContainer::timerCallback()
{
    lookUpMeterBuffer (meterLookup, parameter, meterBuffer);

    bool changed = false;

    if (stereo != lastStereo)
    {
        lastStereo = stereo;
        changed = true;
    }

    if (meterBuffer != nullptr)
    {
        // Compares no more floats than the kernel keeps, so a one-value parameter shown as stereo
        // reads only its first.
        const int count = juce::jmin (stereo ? 2 : 1, meterValueCount (parameter));

        for (int i = 0; i < count; ++i)
        {
            const float value = meterBuffer[i].load (std::memory_order_relaxed);
            if (value != lastValues[i])
            {
                lastValues[i] = value;
                changed = true;
            }
        }
    }

    // While pulsing, every tick repaints, and tickCount drives the track's brightness.
    if (changed || pulsing)
    {
        repaint();
        ++tickCount;
    }
}

void PeakMeterContainer::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const int T = titleHeight;
    const int count = stereo ? 2 : 1;
    const int gap = stereo ? 2 : 0;

    for (int i = 0; i < count; ++i)
    {
        // A narrow vertical meter keeps to the middle 0.6 of the width: at W = 50, c = 30 and each
        // stereo bar is 14 wide, starting at 10 and 26.
        const int c = (horizontal || ! narrow) ? W : static_cast<int> (static_cast<float> (W) * 0.6f);
        const int d = (c - gap) / count;
        const int e = (W - c) / 2 + i * (d + 2);

        if (pulsing)
        {
            // Alpha swings between 0.2 and 0.6 of full, one cycle in about 393 counted ticks.
            const double fraction = (std::cos (tickCount * 0.016) + 1.0) * 0.2 + 0.2;
            const int alpha = juce::jlimit (0, 255, static_cast<int> (std::round (fraction * 255.0)));
            g.setColour (juce::Colour (0xffffffff).withAlpha (static_cast<juce::uint8> (alpha)));
        }
        else
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x26)));
        }

        g.fillRect (e, T, d, H - T);

        if (meterBuffer == nullptr || i >= meterValueCount (parameter))
            continue;

        g.setColour (dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x66)) : colour);

        const double m = meterBuffer[i].load (std::memory_order_relaxed);
        double o = 0.0;

        // In decibels the bar empties toward 100: 60 gives 0.75, and about 46.7 or less gives a
        // full bar.
        if (decibels)
            o = juce::jlimit (0.0, 1.0, (1.0 - (m - 20.0) / 80.0) * 1.5);
        else if (bipolar)
            o = juce::jlimit (-1.0, 1.0, m);
        else
            o = juce::jlimit (0.0, 1.0, m);

        // jlimit lets NaN through; a NaN value shows no bar.
        if (std::isnan (o))
            o = 0.0;

        auto of = static_cast<float> (o);
        float x = static_cast<float> (e);
        float y = static_cast<float> (T);
        float w = static_cast<float> (d);
        float h = static_cast<float> (H - T);

        if (horizontal)
        {
            w = w * of;
        }
        else
        {
            // A bipolar bar starts at the middle. Negating the value makes positive values rise,
            // because a negative factor becomes a height above y.
            if (bipolar)
            {
                h = h / 2.0f;
                of = -of;
                y = static_cast<float> (T) + h;
            }
            else if (inverted)
            {
                // A plain bar hangs from the top by the value. Inverted, it fills the rest from
                // the bottom: 0.25 gives 0.75 of the height standing on the bottom edge.
                of = of - 1.0f;
                y = static_cast<float> (H);
            }

            if (of < 0.0f)
            {
                h = -h * of;
                y = y - h;
            }
            else
            {
                h = h * of;
            }
        }

        g.fillRect (x, y, w, h);
    }
}
