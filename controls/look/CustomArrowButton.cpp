/*
 * Draws a triangle rotated to its direction, fitted into a square with a soft shadow beneath it.
 * The triangle shifts a pixel down and right while pressed.
 */
#include "CustomArrowButton.h"

CustomArrowButton::CustomArrowButton (const juce::String& name, float direction, juce::Colour initialColour)
    : LeftButtonOnly<juce::ArrowButton> (name, direction, initialColour),
      arrowColour (initialColour)
{
    // This is a unit triangle pointing right, rotated about its centre by direction turns. For
    // example, 0.5 rotates it by π so that it points left.
    arrowPath.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrowPath.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * direction, 0.5f, 0.5f));
}

CustomArrowButton::~CustomArrowButton() = default;

void CustomArrowButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const float offset = down ? 1.0f : 0.0f;
    const float W = static_cast<float> (getWidth());
    const float H = static_cast<float> (getHeight());
    // A button 10 px wide or narrower draws nothing.
    const float side = W - 10.0f;

    if (side <= 0.0f)
        return;

    // A 5-pixel margin at the sides, centred vertically.
    auto arrow = arrowPath;
    arrow.applyTransform (arrow.getTransformToScaleToFit (5.0f + offset, (H - side) / 2.0f + offset, side, side, false));

    // The shadow's radius shrinks from 4 to 2 while pressed, so the arrow looks pushed in.
    juce::DropShadow (juce::Colour (0xff000000).withAlpha (static_cast<juce::uint8> (0x4c)), down ? 2 : 4, {}).drawForPath (g, arrow);
    g.setColour (arrowColour);
    g.fillPath (arrow);
}
