/*
 * Base for panels drawn over the editor. resized() computes the inset `panel` rectangle, paint()
 * fills it with panelAlpha, and a click outside it hides the overlay.
 */
#include "Overlay.h"

#include <algorithm>
#include <cmath>

Overlay::Overlay() = default;

Overlay::~Overlay() = default;

juce::Rectangle<int> Overlay::panelWithin (int width, int height)
{
    const int dx = static_cast<int> (static_cast<float> (width) * 0.02f);
    const int dy = static_cast<int> (static_cast<float> (height) * 0.01f);
    // For example, 1000×500 gives (20, 5, 960, 490).
    return { dx, dy, std::max (width - 2 * dx, 0), std::max (height - 2 * dy, 0) };
}

void Overlay::resized()
{
    panel = panelWithin (getWidth(), getHeight());
}

void Overlay::paint (juce::Graphics& g)
{
    // Clamped to 0..255 before rounding.
    const auto alpha = panelAlpha <= 0.0f ? 0 : panelAlpha >= 1.0f ? 255 : static_cast<int> (std::lround (panelAlpha * 255.0f));
    g.setColour (juce::Colour (0xff1d1d1d).withAlpha (static_cast<juce::uint8> (alpha)));

    const auto area = panel.toFloat();
    g.fillRoundedRectangle (area, area.getHeight() * 0.015f);
}

void Overlay::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on children reach the children; a click on the panel itself does nothing.
    if (! panel.contains (event.getPosition()))
        setVisible (false);
}
