/*
 * Builds each icon as a path sized to the caller's box. Most icons scale with both sides, while
 * the star uses the height alone.
 */
#include "IconPaths.h"

juce::Path DicePath::createPath (float w, float h) const
{
    // The die is 64% of the height, square and centred, with corners rounded at 10% of its side.
    // The pips sit a quarter side from the centre, in the middle and at the four corners.
    const float e = 0.64f * h;
    const float r = 0.02f * h;
    const float q = 0.25f * e;

    juce::Path path;
    path.addRoundedRectangle ((w - e) * 0.5f, (h - e) * 0.5f, e, e, 0.1f * e, 0.1f * e);

    // Each pip starts at its centre: with the caller's stroke the line to the circle fills the dot.
    const juce::Point<float> pips[] = {
        { 0.5f * w, 0.5f * h },
        { 0.5f * w - q, 0.5f * h - q },
        { 0.5f * w - q, 0.5f * h + q },
        { 0.5f * w + q, 0.5f * h - q },
        { 0.5f * w + q, 0.5f * h + q },
    };

    for (const auto pip : pips)
    {
        path.startNewSubPath (pip);
        // Each pip's radius is 2% of the height.
        path.addCentredArc (pip.x, pip.y, r, r, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, false);
    }

    return path;
}

juce::Path UserPath::createPath (float w, float h) const
{
    // The head's diameter is w / 2.5, and it is raised by a quarter of that diameter from the
    // centre.
    const float d = w / 2.5f;
    const float q = d * 0.25f;

    juce::Path path;
    path.addEllipse ((w - d) * 0.5f, (h - d) * 0.5f - q, d, d);

    // The shoulders: an open arc from the left end over the top to the right end.
    const float shoulderY = h * 3.0f * 0.25f + d * 0.5f - q;
    path.startNewSubPath (w / 5.0f, shoulderY);
    // The arc is centred at w / 2 with radii 0.3w and h / 4. It runs from −π/2 to π/2, left over
    // the top to the right, and begins at 0.2w, the subpath's starting point.
    path.addCentredArc (w / 5.0f + (w - (w + w) / 5.0f) * 0.5f, shoulderY, 0.3f * w, h * 0.5f * 0.5f, 0.0f,
                        -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, false);
    return path;
}

juce::Path StarPath::createPath (float, float h) const
{
    // The star centres on (h / 2, h / 2) whatever the width.
    const juce::Point<float> centre (0.5f * h, 0.5f * h);
    const float outer = 0.35f * h;
    const float inner = 0.15f * h;
    const float step = juce::MathConstants<float>::twoPi / 5.0f;

    juce::Path path;

    for (int i = 0; i < 5; ++i)
    {
        const float angle = step * static_cast<float> (i);
        const auto tip = centre.getPointOnCircumference (outer, angle);
        // Notches lie at 0.15h, halfway between tips that are 72° apart. The first tip points
        // straight up.
        const auto notch = centre.getPointOnCircumference (inner, angle + juce::MathConstants<float>::pi / 5.0f);

        if (i == 0)
            path.startNewSubPath (tip);
        else
            path.lineTo (tip);

        path.lineTo (notch);
    }

    path.closeSubPath();
    return path;
}

juce::Path PresetPackPath::createPath (float w, float h) const
{
    // The folder is inset by 18% of the width and 25% of the height. The right half's top drops a
    // further 8% of the height, leaving the tab on the left.
    const float a = w * 0.18f;
    const float b = h * 0.25f;

    juce::Path path;
    path.startNewSubPath (a, b);
    path.lineTo (a, h - b);
    path.lineTo (w - a, h - b);
    path.lineTo (w - a, h * 0.08f + b);
    path.lineTo (w * 0.5f, h * 0.08f + b);
    path.lineTo (w * 0.5f, b);
    path.closeSubPath();
    return path;
}
