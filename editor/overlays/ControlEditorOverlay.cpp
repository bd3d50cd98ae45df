/*
 * Hosts two parameter panels side by side, one per entry in `entries`. It hides itself when Escape
 * is pressed or a panel reports editingFinished.
 */
#include "ControlEditorOverlay.h"

#include <algorithm>

ControlEditorOverlay::ControlEditorOverlay()
{
    for (auto& panel : panels)
    {
        // Each panel reports back to this overlay; it is added hidden, and what shows it is
        // decided elsewhere.
        panel = std::make_unique<ControlEditorParameter> (this);
        addChildComponent (*panel);
    }
}

ControlEditorOverlay::~ControlEditorOverlay() = default;

void ControlEditorOverlay::resized()
{
    // Entries beyond the two panels are ignored.
    const size_t shown = std::min (entries.size(), panelCount);

    // Before the first right click there is nothing to place.
    if (shown == 0)
        return;

    const auto n = static_cast<float> (shown);
    const int dy = static_cast<int> (static_cast<float> (getHeight()) * -0.35f);
    const int dx = static_cast<int> ((-0.4f / n) * static_cast<float> (getWidth()));

    // Replaces Overlay's inset. For a 1000×500 overlay, dy = -175 and n = 2 gives dx = -200, so
    // the panel is (200, 175, 600, 150), i.e. two panels 300 wide.
    panel = { -dx, -dy, std::max (getWidth() + 2 * dx, 0), std::max (getHeight() + 2 * dy, 0) };

    const int count = static_cast<int> (shown);
    for (int i = count - 1; i >= 0; --i)
        panels[static_cast<size_t> (i)]->setBounds (panel.getX() + (panel.getWidth() * i) / count, panel.getY(),
                                                    panel.getWidth() / count, panel.getHeight());
}

void ControlEditorOverlay::paint (juce::Graphics& g)
{
    // The accent with each colour channel divided by three.
    g.setColour (juce::Colour (0xff003d52));

    const auto area = panel.toFloat();
    // Fills opaquely, without calling Overlay::paint, so panelAlpha plays no part here.
    g.fillRoundedRectangle (area, area.getHeight() * 0.015f);
}

bool ControlEditorOverlay::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false so they pass on to other components.
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    editingFinished();
    return true;
}

void ControlEditorOverlay::editingFinished()
{
    setVisible (false);
}
