/*
 * Draws a phaser's notches over a logarithmic frequency grid, clipped by a pinched frame, and lets
 * a left drag move one linked frequency parameter. attach finds that parameter's host twin.
 * mouseDown records the press and the current note, mouseDrag turns horizontal movement into a new
 * note sent through the gestures, and mouseUp or destruction ends the gesture.
 */
#include "PhaserViewContainer.h"

#include "engine/dsp/ParameterConverters.h"

#include <cmath>

PhaserViewContainer::PhaserViewContainer (Parameter* controlParameter, Parameter* frequency, std::string displayName)
    : UIContainer (controlParameter, std::move (displayName)),
      frequencyParameter (frequency)
{
}

PhaserViewContainer::~PhaserViewContainer()
{
    // Ends a gesture that a drag left open when the view goes away.
    gestures.end();
}

void PhaserViewContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    // Without a linked parameter, or its host parameter in the tree, the view ignores drags.
    frequencyHost = frequencyParameter != nullptr ? findHostParameter (tree, juce::String (frequencyParameter->id)) : nullptr;
}

float PhaserViewContainer::positionOfNote (float note) const
{
    // Maps notes 13..138 linearly onto 0..1: note 69 lies at 56 / 125 = 0.448.
    return (note - static_cast<float> (lowNote)) / static_cast<float> (highNote - lowNote);
}

float PhaserViewContainer::positionOfFrequency (float frequency) const
{
    // Hz to note number, 12 per octave with 440 Hz at 69: 1000 Hz gives about 83.2, position about
    // 0.56.
    return positionOfNote (12.0f * std::log2 (frequency / 440.0f) + 69.0f);
}

void PhaserViewContainer::mouseDown (const juce::MouseEvent& event)
{
    // No control editor here: the right button is ignored.
    if (event.mods.isRightButtonDown() || frequencyHost == nullptr)
        return;

    pressX = event.getEventRelativeTo (this).getPosition().x;
    // The drag works relative to the note of the host's current frequency, so pressing alone
    // changes nothing.
    pressNote = frequencyToNote (frequencyHost->convertFrom0to1 (frequencyHost->getValue()));
}

void PhaserViewContainer::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || frequencyHost == nullptr || getWidth() <= 0)
        return;

    const int x = event.getEventRelativeTo (this).getPosition().x;
    // A full width is 127 semitones: on a 254-pixel view, 20 pixels to the right raises the note
    // by 10.
    const float note = static_cast<float> (x - pressX) / static_cast<float> (getWidth()) * 127.0f + pressNote;

    // One gesture from the first move to the release, as hosts record a touch.
    gestures.assignOpening (frequencyHost, noteToFrequency (note));
}

void PhaserViewContainer::mouseUp (const juce::MouseEvent&)
{
    gestures.end();
}

void PhaserViewContainer::resized()
{
    UIContainer::resized();
    // Clearing the frame makes the next paint rebuild it for the new size.
    framePath.clear();
}

void PhaserViewContainer::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();

    if (framePath.isEmpty())
    {
        // The top and bottom edges bow toward the middle.
        const auto w = static_cast<float> (W);
        const auto h = static_cast<float> (H);
        framePath.startNewSubPath (1.0f, 1.0f);
        framePath.lineTo (1.0f, h - 1.0f);
        // The control point at two thirds of the height pulls the bottom edge's middle up to about
        // five sixths of it. The top edge mirrors this at one third.
        framePath.quadraticTo (static_cast<float> (W / 2), static_cast<float> (2 * H / 3), w - 1.0f, h - 1.0f);
        framePath.lineTo (w - 1.0f, 1.0f);
        framePath.quadraticTo (static_cast<float> (W / 2), static_cast<float> (H / 3), 1.0f, 1.0f);
    }

    g.reduceClipRegion (framePath);
    paintGrid (g);
    paintNotches (g);

    // Only the inner half of the frame's stroke shows inside the clip.
    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (framePath, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PhaserViewContainer::paintGrid (juce::Graphics& g)
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());
    const auto white = juce::Colour (0xffffffff);

    const auto strokeLines = [&] (const std::vector<int>& frequencies, juce::uint8 alpha)
    {
        juce::Path lines;

        for (int frequency : frequencies)
        {
            // Clamped to the edges in case a listed frequency falls off the axis; 20 Hz lies near
            // 0.02 and 20000 Hz near 0.98.
            const float x = W * juce::jlimit (0.0f, 1.0f, positionOfFrequency (static_cast<float> (frequency)));
            lines.startNewSubPath (x, 0.0f);
            lines.lineTo (x, H);
        }

        g.setColour (white.withAlpha (alpha));
        g.strokePath (lines, juce::PathStrokeType (1.0f));
    };

    strokeLines (minorFrequencies, 0x1a);
    strokeLines (majorFrequencies, 0x66);

    juce::Path centreLine;
    const auto middle = static_cast<float> (getHeight() / 2);
    centreLine.startNewSubPath (0.0f, middle);
    centreLine.lineTo (W, middle);
    g.setColour (white.withAlpha (static_cast<juce::uint8> (0x1a)));
    g.strokePath (centreLine, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PhaserViewContainer::paintNotches (juce::Graphics& g)
{
    if (centreNotes == nullptr || spreads == nullptr)
        return;

    const int count = juce::jlimit (0, maximumNotchCount, notchCount);
    const auto W = static_cast<float> (getWidth());
    const int halfHeight = getHeight() / 2;
    // Scales with the view: notchWidth 4 on a 500-pixel view gives a half width of 2.2 pixels.
    const float halfWidth = juce::jmax (0.0f, notchWidth) * 0.5f * W * 0.0022f;

    // A notch that is not a number is not drawn.
    if (count == 0 || ! std::isfinite (halfWidth))
        return;

    juce::Path notches;

    for (int row = 0; row < 2; ++row)
    {
        // Larger spreads draw the notches closer together; 24 leaves them at their plain distance.
        const float scale = std::pow (10.0f, (spreads[row] - 24.0f) * 0.05f * 0.8f);

        for (int i = 0; i < count; ++i)
        {
            // Spreads the notches evenly inside (-1, 1), so atanh stays finite: with 4 notches t
            // is -0.75, -0.25, 0.25, 0.75.
            const float t = static_cast<float> (2 * i - (count - 1)) / static_cast<float> (count);
            // At t = 0.75 atanh is about 0.973, so with scale 1 that notch lies about 1.26
            // semitones below the centre.
            const float note = centreNotes[row] - 1.3f * std::atanh (t) / scale;
            const float p = positionOfNote (note);

            // A negated range test, so a NaN position is skipped too.
            if (! (p >= 0.0f && p <= 1.0f))
                continue;

            const float x = W * p;
            const auto top = static_cast<float> (halfHeight * row);
            notches.addRectangle (x - halfWidth, top, 2.0f * halfWidth, static_cast<float> (halfHeight));
        }
    }

    // Opacity as an alpha byte: 0 at or below 0 (or not a number), 255 at or above 1.
    const auto alpha = static_cast<juce::uint8> (opacity > 0.0f ? juce::roundToInt (juce::jmin (opacity, 1.0f) * 255.0f) : 0);
    const auto stop = [alpha] (juce::uint32 argb) { return juce::Colour (argb).withAlpha (alpha); };

    // One gradient across the width colours each notch by its x position, with every stop carrying
    // the notch alpha.
    juce::ColourGradient rainbow (stop (0xff977be4), 0.0f, 0.0f, stop (0xffff6759), W, 0.0f, false);
    rainbow.addColour (0.2, stop (0xff00b8f8));
    rainbow.addColour (0.4, stop (0xff54bd61));
    rainbow.addColour (0.6, stop (0xffffcc00));
    rainbow.addColour (0.8, stop (0xffffa600));

    g.setGradientFill (rainbow);
    g.fillPath (notches);
}
