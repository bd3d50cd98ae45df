/*
 * Paints a dialog: a half-transparent backdrop over the whole component, then a panel grown around
 * the box by a tenth of its size on each side.
 */
#include "Dialog.h"

#include "PresetChrome.h"

Dialog::Dialog() = default;

Dialog::~Dialog() = default;

void Dialog::paint (juce::Graphics& g)
{
    // Corners round by 1.5% of the height, e.g. 6 px at 400 px high.
    const auto radius = static_cast<float> (getHeight()) * 0.015f;

    g.setColour (PresetChrome::background.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), radius);

    // A 200 by 100 box at (50, 50) draws as 240 by 120 at (30, 40); jmax keeps a negative box size
    // from giving a negative width or height.
    const auto dx = box.getWidth() * 0.1f;
    const auto dy = box.getHeight() * 0.1f;
    const juce::Rectangle<float> drawn (box.getX() - dx, box.getY() - dy, juce::jmax (0.0f, box.getWidth() + 2.0f * dx),
                                        juce::jmax (0.0f, box.getHeight() + 2.0f * dy));

    g.setColour (PresetChrome::panel);
    g.fillRoundedRectangle (drawn, radius);
}
