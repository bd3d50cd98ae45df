/*
 * Draws a waveshaper's transfer curve over a grid marking -1, 0 and +1 on both axes, with a level
 * line, and lets a drag move two linked parameters together. mouseDown records the press and both
 * plain values, mouseDrag sets each from its start plus the movement, and mouseUp or destruction
 * ends the gestures. The grid path survives until a resize clears it, while the level and curve
 * paths are rebuilt each paint.
 */
#include "WaveshaperViewContainer.h"

#include <cmath>

namespace
{
    constexpr float halfPi = juce::MathConstants<float>::pi * 0.5f;

    float plainValueOf (const HostParameter* host)
    {
        return host != nullptr ? host->convertFrom0to1 (host->getValue()) : 0.0f;
    }

    // A curve point far outside the view is drawn at a distance that still looks the same on
    // screen, so the path never carries an infinity.
    float limitToDrawing (float coordinate, float extent)
    {
        // The margin is 16 times the extent, at least 16: on a 200-pixel view, points are held
        // within -3200..3400.
        const float margin = 16.0f * juce::jmax (1.0f, extent);
        return juce::jlimit (-margin, extent + margin, coordinate);
    }
}

WaveshaperViewContainer::WaveshaperViewContainer (Parameter* controlParameter, std::string displayName,
                                                  Parameter* vertical, Parameter* horizontal)
    : UIContainer (controlParameter, std::move (displayName)),
      verticalParameter (vertical),
      horizontalParameter (horizontal)
{
}

WaveshaperViewContainer::~WaveshaperViewContainer()
{
    gestures.end();
}

void WaveshaperViewContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    const auto hostOf = [&tree] (const Parameter* p) { return p != nullptr ? findHostParameter (tree, juce::String (p->id)) : nullptr; };
    verticalHost = hostOf (verticalParameter);
    horizontalHost = hostOf (horizontalParameter);
}

void WaveshaperViewContainer::mouseDown (const juce::MouseEvent& event)
{
    // No control editor here: the right button is ignored.
    if (event.mods.isRightButtonDown())
        return;

    const auto position = event.getEventRelativeTo (this).getPosition();
    pressX = position.x;
    pressY = position.y;
    verticalValueAtPress = plainValueOf (verticalHost);
    horizontalValueAtPress = plainValueOf (horizontalHost);
}

void WaveshaperViewContainer::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto position = event.getEventRelativeTo (this).getPosition();
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    // One gesture per parameter from the first move to the release, as hosts record a touch.
    gestures.assignOpening (verticalHost, verticalValueAtPress - static_cast<float> (position.y - pressY) / (H / (2.0f * viewRange)) * 100.0f);
    // Horizontally the whole width stands for viewRange, with no factor of 100.
    gestures.assignOpening (horizontalHost, static_cast<float> (position.x - pressX) / (W / viewRange) + horizontalValueAtPress);
}

void WaveshaperViewContainer::mouseUp (const juce::MouseEvent&)
{
    gestures.end();
}

void WaveshaperViewContainer::resized()
{
    UIContainer::resized();
    gridPath.clear();
    levelPath.clear();
    curvePath.clear();
}

float WaveshaperViewContainer::shapeOutput (int i, float x) const
{
    // k is 0.5 at drive 0 and 10.5 at drive 1.
    const float k = drive * 10.0f + 0.5f;
    // Since x = i × viewRange / 100, a step beyond ±edge means |x| > 1: with viewRange 2, steps
    // beyond ±50.
    const float edge = 100.0f / viewRange;
    const bool below = static_cast<float> (i) < -edge;
    const bool above = static_cast<float> (i) > edge;
    const float clipped = below ? -1.0f : 1.0f;

    switch (shape)
    {
        // Odd shapes 0, 1, 6 and 8 clip to ±1 outside -1..1, and each meets ±1 there, so the curve
        // stays joined. Even shapes 5 and 7 give +1 on both sides, their value at ±1.
        case 0: return (below || above) ? clipped : x;
        case 1: return (below || above) ? clipped : 1.5f * (x - x * x * x * 0.33333334f);
        case 2:
        {
            // With k = 0 the curve is the straight line it tends to.
            const float scale = std::tanh (k);
            return scale != 0.0f ? std::tanh (k * x) / scale : x;
        }
        case 3: return x > 0.0f ? 1.0f - std::exp (-k * x) : std::exp (k * x) - 1.0f;
        // Shape 4 is never clipped and folds back beyond ±1: x = 2 gives 0.
        case 4: return std::sin (x * halfPi);
        case 5: return (below || above) ? 1.0f : 2.0f * x * x - 1.0f;
        case 6: return (below || above) ? clipped : 4.0f * x * x * x - 3.0f * x;
        case 7: return (below || above) ? 1.0f : 8.0f * x * x * x * x - 8.0f * x * x + 1.0f;
        case 8: return (below || above) ? clipped : 16.0f * x * x * x * x * x - 20.0f * x * x * x + 5.0f * x;
        default: return 0.0f;
    }
}

bool WaveshaperViewContainer::buildCurve (float W, float H)
{
    curvePath.clear();

    // A shape number outside 0..shapeCount - 1 draws no curve.
    if (shape < 0 || shape >= shapeCount)
        return false;

    const float a = viewRange;
    // The path starts at the left edge on the -1 level and ends at the right edge on +1, joining
    // the sampled curve to the edges.
    curvePath.startNewSubPath (0.0f, yOfMinusOne);

    for (int i = -100; i <= 100; ++i)
    {
        // The 201 samples span -viewRange..viewRange, so px runs from 0 to W.
        const float x = static_cast<float> (i) * a / 100.0f;
        const float y = shapeOutput (i, x);
        // Without an amount the ripple has no effect, whatever its frequency (or the output).
        const float ripple = rippleAmount != 0.0f ? std::sin ((rippleFrequency * 5.0f + 0.1f) * y * 15.707964f) * rippleAmount * 0.3f
                                                  : 0.0f;
        const float px = W * x / (2.0f * a) + centreX;
        const float py = -(ripple + y) * H / (2.0f * a) + centreY;

        // Settings that are not numbers give no curve.
        if (std::isnan (py))
        {
            curvePath.clear();
            return false;
        }

        curvePath.lineTo (px, limitToDrawing (py, H));
    }

    curvePath.lineTo (W, yOfPlusOne);
    return true;
}

void WaveshaperViewContainer::paint (juce::Graphics& g)
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());
    const float a = viewRange;

    // buildCurve reads these positions, so it must run after they are set in the same paint.
    centreX = W * 0.5f;
    centreY = H * 0.5f;
    xOfMinusOne = centreX - W / (2.0f * a);
    xOfPlusOne = centreX + W / (2.0f * a);
    yOfMinusOne = centreY + H / (2.0f * a);
    yOfPlusOne = centreY - H / (2.0f * a);

    if (gridPath.isEmpty())
    {
        const auto line = [this] (float x0, float y0, float x1, float y1)
        {
            gridPath.startNewSubPath (x0, y0);
            gridPath.lineTo (x1, y1);
        };

        line (centreX, 0.0f, centreX, H);
        line (0.0f, centreY, W, centreY);
        line (xOfMinusOne, 0.0f, xOfMinusOne, H);
        line (0.0f, yOfMinusOne, W, yOfMinusOne);
        line (xOfPlusOne, 0.0f, xOfPlusOne, H);
        line (0.0f, yOfPlusOne, W, yOfPlusOne);
    }

    g.setColour (juce::Colour (0xff808080));
    g.strokePath (gridPath, juce::PathStrokeType (0.5f));

    levelPath.clear();
    // lineLevel 1 puts the line on the +1 grid line, and -1 on the -1 line.
    const float levelY = centreY - lineLevel * H / (2.0f * a);

    // A level that is not a number draws no line.
    if (! std::isnan (levelY))
    {
        levelPath.startNewSubPath (0.0f, limitToDrawing (levelY, H));
        levelPath.lineTo (W, limitToDrawing (levelY, H));
        g.setColour (juce::Colour (0xffffffff));
        g.strokePath (levelPath, juce::PathStrokeType (1.0f));
    }

    // A failed build, from a bad shape or a NaN, skips the stroke but the frame is still drawn.
    if (buildCurve (W, H))
    {
        g.setColour (dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x66)) : colour);
        g.strokePath (curvePath, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colour (0xffffffff));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}
