/*
 * Draws the dice button's outline stroked white in the largest centred square that fits, at full
 * opacity when idle, 0.9 under the mouse and 0.6 while pressed.
 */
#include "DiceButton.h"

#include "controls/look/IconPaths.h"

#include <algorithm>

DiceButton::DiceButton() : LeftButtonOnly<juce::Button> ("dice")
{
}

float DiceButton::strokeThickness (float side)
{
    // E.g. a 30 px side gives 1, raised to 1.5; a 90 px side gives 3.
    return std::max (side / 30.0f, 1.5f);
}

void DiceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A square die in the middle of the button, proportions kept.
    const auto side = static_cast<float> (std::min (getWidth(), getHeight()));
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);

    // Pressed wins over hovering.
    const float opacity = down ? 0.6f : highlighted ? 0.9f : 1.0f;
    g.setColour (juce::Colours::white.withAlpha (opacity));
    // The path is built at the square's size from the origin, then moved to the square's corner.
    g.strokePath (DicePath().createPath (side, side),
                  juce::PathStrokeType (strokeThickness (side), juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  juce::AffineTransform::translation (box.getX(), box.getY()));
}
