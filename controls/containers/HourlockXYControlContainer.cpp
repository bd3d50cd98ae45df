#include "HourlockXYControlContainer.h"

#include "controls/ControlHelpers.h"
#include "controls/look/Fonts.h"

#include <cmath>

namespace
{
    // The ring icon: an inner edge that spirals anticlockwise from the top (radius about 30 to
    // 38), then an outer edge that runs clockwise round a near-circle of radius about 44, so the
    // band is thickest at the top left and tapers to a point just right of the top. Each edge is
    // 24 smooth cubic segments through these points.
    const juce::Point<float> innerEdge[] = {
        { 49.80f, 20.27f },
        { 43.72f, 20.59f },
        { 37.80f, 22.07f },
        { 27.25f, 28.33f },
        { 21.95f, 34.49f },
        { 18.33f, 41.95f },
        { 16.87f, 50.24f },
        { 17.79f, 58.81f },
        { 20.97f, 66.87f },
        { 26.18f, 73.85f },
        { 33.04f, 79.28f },
        { 41.07f, 82.83f },
        { 49.80f, 84.28f },
        { 58.77f, 83.53f },
        { 67.38f, 80.52f },
        { 75.04f, 75.34f },
        { 81.17f, 68.25f },
        { 85.27f, 59.68f },
        { 86.94f, 50.23f },
        { 85.98f, 40.53f },
        { 82.43f, 31.38f },
        { 76.56f, 23.47f },
        { 68.79f, 17.36f },
        { 59.66f, 13.48f },
        { 49.81f, 12.08f }
    };

    const juce::Point<float> outerEdge[] = {
        { 49.81f, 12.08f },
        { 60.58f, 9.05f },
        { 71.06f, 12.37f },
        { 79.81f, 19.28f },
        { 86.30f, 28.43f },
        { 90.13f, 39.00f },
        { 91.14f, 50.23f },
        { 89.50f, 60.75f },
        { 85.36f, 70.63f },
        { 78.90f, 79.25f },
        { 70.47f, 86.06f },
        { 60.55f, 90.58f },
        { 49.79f, 92.46f },
        { 38.30f, 91.42f },
        { 27.51f, 87.37f },
        { 18.18f, 80.67f },
        { 10.93f, 71.81f },
        { 6.19f, 61.43f },
        { 4.22f, 50.23f },
        { 5.28f, 38.18f },
        { 9.57f, 26.86f },
        { 16.77f, 17.11f },
        { 26.37f, 9.69f },
        { 37.65f, 5.16f },
        { 49.76f, 3.90f }
    };

    // Continues the path through the points with cubic segments whose tangents run parallel to
    // the chord of each point's neighbours (Catmull-Rom), so the edge is smooth at every point.
    template <size_t count>
    void addSmoothEdge (juce::Path& path, const juce::Point<float> (&points)[count])
    {
        const auto at = [&points] (int i) { return points[static_cast<size_t> (juce::jlimit (0, static_cast<int> (count) - 1, i))]; };

        for (int i = 0; i + 1 < static_cast<int> (count); ++i)
        {
            const auto control1 = at (i) + (at (i + 1) - at (i - 1)) / 6.0f;
            const auto control2 = at (i + 1) - (at (i + 2) - at (i)) / 6.0f;
            path.cubicTo (control1, control2, at (i + 1));
        }
    }
}

HourlockXYControlContainer::HourlockXYControlContainer (Parameter* x, Parameter* y, Parameter* momentary, std::string displayName)
    : XYControlContainer (x, y, std::move (displayName)),
      momentaryBounds (std::make_unique<ParameterBounds> (boundsOf (momentary))),
      readout (std::make_unique<juce::Label>())
{
    addAndMakeVisible (*readout);
    showHandle = false;
    // X and Y keep the values of the last drag when the pad is released.
    latch = true;
    startTimer (33);
}

HourlockXYControlContainer::~HourlockXYControlContainer()
{
    stopTimer();
    momentaryFollower.stop();
    // Destroyed while held (the editor closing mid-press): the parameter must not stay at 1.
    releaseMomentary();
    iconPath.clear();
    readout.reset();
}

juce::Path HourlockXYControlContainer::ringIcon()
{
    juce::Path path;
    path.startNewSubPath (innerEdge[0]);
    addSmoothEdge (path, innerEdge);
    addSmoothEdge (path, outerEdge);
    path.closeSubPath();
    return path;
}

float HourlockXYControlContainer::decayExponent (float positionX)
{
    const float k = (positionX * 2.0f - 1.0f) * 4.0f;
    return k > 0.0f ? 1.0f / (k * 0.3f + 1.0f) : 1.0f - k;
}

void HourlockXYControlContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    XYControlContainer::attach (tree);
    momentaryHost = findHostParameter (tree, juce::String (momentaryBounds->id));
    momentaryFollower.follow (tree, { momentaryBounds->id });
    showTime();
}

void HourlockXYControlContainer::mouseDown (const juce::MouseEvent& event)
{
    XYControlContainer::mouseDown (event);

    // Held from the press (also one on the title) to the release, in one host gesture.
    if (! event.mods.isRightButtonDown() && ! momentaryGesture.has_value())
    {
        momentaryGesture.emplace (momentaryHost);
        momentaryGesture->setPlainValue (1.0f);
    }

    showTime();
}

void HourlockXYControlContainer::mouseDrag (const juce::MouseEvent& event)
{
    XYControlContainer::mouseDrag (event);
    showTime();
}

void HourlockXYControlContainer::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
    {
        releaseMomentary();

        // The drag's own changes are already shown; the released pad shows (0, 0) until the next
        // change moves it.
        takeFollowedPositions();
        positionX.store (0.0f);
        positionY.store (0.0f);
        repaint();
    }

    // Latched: this only ends the drag and its gestures.
    XYControlContainer::mouseUp (event);
}

void HourlockXYControlContainer::releaseMomentary()
{
    if (! momentaryGesture.has_value())
        return;

    momentaryGesture->setPlainValue (0.0f);
    momentaryGesture.reset();
    showTime();
}

void HourlockXYControlContainer::showTime()
{
    const float m = momentaryHost != nullptr ? plainValueOf (*momentaryHost) : 0.0f;
    const juce::String time = m != 0.0f ? juce::String (toIntTruncated (positionY.load() * 1950.0f + 50.0f)) + "ms" : juce::String();
    readout->setText (time, juce::dontSendNotification);
}

void HourlockXYControlContainer::visibilityChanged()
{
    // A pad hidden mid-press may never see its release.
    if (! isVisible())
        releaseMomentary();
}

void HourlockXYControlContainer::parentHierarchyChanged()
{
    if (! isShowing())
        releaseMomentary();
}

void HourlockXYControlContainer::timerCallback()
{
    // Hidden through a parent (a page switched away) while held.
    if (momentaryGesture.has_value() && ! isShowing())
        releaseMomentary();

    XYControlContainer::timerCallback();
}

void HourlockXYControlContainer::followedValuesTaken()
{
    showTime();
}

void HourlockXYControlContainer::resized()
{
    UIContainer::resized();
    iconPath.clear();

    const float W = static_cast<float> (getWidth());
    const float H = static_cast<float> (getHeight());
    boxHeight = (H - static_cast<float> (titleHeight)) * 0.1f;
    boxWidth = W * 0.16f;
    boxMargin = W * 0.015f;

    readout->setBounds (0, static_cast<int> (H - 2.0f * boxHeight - boxMargin), static_cast<int> (2.0f * boxWidth),
                        static_cast<int> (boxHeight));

    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto readoutFont = font;
    readoutFont.setHeight (juce::jlimit (0.1f, 10000.0f, 0.7f * boxHeight));
    readout->setFont (readoutFont);
}

void HourlockXYControlContainer::paint (juce::Graphics& g)
{
    XYControlContainer::paint (g);

    const int W = getWidth();
    const int H = getHeight();
    const int T = titleHeight;
    const float P = static_cast<float> (H - T);
    const float m = momentaryHost != nullptr ? plainValueOf (*momentaryHost) : 0.0f;

    const float d = m != 0.0f ? P / 3.4f : P / 3.6f;
    g.setColour (dimmed ? juce::Colour (0xffffffff).withAlpha (static_cast<juce::uint8> (0x66)) : juce::Colour (0xffffffff));
    g.drawEllipse ((static_cast<float> (W) - d) / 2.0f, (P - d) / 2.0f + static_cast<float> (T), d, d, 0.1f * d);

    if (m == 1.0f)
    {
        const float h = boxHeight;
        const float w = boxWidth;
        const float gap = boxMargin;
        const float bottom = static_cast<float> (H) - gap;

        juce::Path box;
        box.startNewSubPath (gap, bottom);
        box.lineTo (gap + w, bottom);
        box.lineTo (gap + w, bottom - h);
        box.lineTo (gap, bottom - h);
        box.lineTo (gap, bottom);

        const float exponent = decayExponent (positionX.load());
        for (int t = 0; t <= 40; ++t)
        {
            const float fraction = static_cast<float> (t) / 40.0f;
            const juce::Point<float> point (gap + w * fraction, static_cast<float> (H) - h + h * std::pow (fraction, exponent) - gap);

            if (t == 0)
                box.startNewSubPath (point);
            else
                box.lineTo (point);
        }

        g.strokePath (box, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Graphics::ScopedSaveState clipped (g);

    juce::Path pie;
    pie.startNewSubPath (static_cast<float> (W / 2), static_cast<float> (T + (H - T) / 2));
    pie.addCentredArc (0.5f * static_cast<float> (W), 0.5f * P + static_cast<float> (T), 0.5f * static_cast<float> (W), 0.5f * P,
                       0.0f, 0.0f, -juce::MathConstants<float>::twoPi, false);
    pie.closeSubPath();
    g.reduceClipRegion (pie);

    if (iconPath.isEmpty())
    {
        iconPath = ringIcon();
        iconPath.applyTransform (juce::AffineTransform::scale (P / 100.0f).translated ((static_cast<float> (W) - P) / 2.0f,
                                                                                       static_cast<float> (T)));
    }

    g.setColour (dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x66)) : colour);
    g.fillPath (iconPath);
}
