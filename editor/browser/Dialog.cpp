/*
 * Draws the dimming veil and the framed box every browser dialog shares, and closes the dialog on
 * Escape through the overridable cancel. Subclasses use its helpers to size the box and to lay out
 * a bottom row of two buttons.
 */
#include "Dialog.h"

#include "editor/PresetChrome.h"

Dialog::Dialog() = default;

Dialog::~Dialog() = default;

void Dialog::paint (juce::Graphics& g)
{
    const auto radius = static_cast<float> (getHeight()) * 0.015f;

    g.setColour (PresetChrome::background.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), radius);

    const auto dx = box.getWidth() * 0.1f;
    const auto dy = box.getHeight() * 0.1f;
    // For a 400 by 100 box at (300, 200) the frame spans 480 by 120 from (260, 190).
    const juce::Rectangle<float> drawn (box.getX() - dx, box.getY() - dy, juce::jmax (0.0f, box.getWidth() + 2.0f * dx),
                                        juce::jmax (0.0f, box.getHeight() + 2.0f * dy));

    g.setColour (PresetChrome::panel);
    g.fillRoundedRectangle (drawn, radius);
}

bool Dialog::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets other keys, or Escape while hidden, go on to the parent.
    if (! key.isKeyCode (juce::KeyPress::escapeKey) || ! isVisible())
        return false;

    cancel();
    return true;
}

void Dialog::cancel()
{
    setVisible (false);
}

juce::Rectangle<float> Dialog::placeBox (float widthShareEachSide, float heightShareEachSide)
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    const float bx = W * widthShareEachSide;
    const float by = H * heightShareEachSide;
    box = { bx, by, W - 2.0f * bx, H - 2.0f * by };
    return box;
}

void Dialog::placeButtonRow (juce::Component& left, juce::Component& right, int y, int height, float halfGap)
{
    const int width = static_cast<int> (box.getWidth() * 0.5f - halfGap);
    left.setBounds (static_cast<int> (box.getX()), y, width, height);
    right.setBounds (static_cast<int> (box.getWidth() * 0.5f + box.getX() + halfGap), y, width, height);
}

void Dialog::bringToFrontWith (juce::Component& first)
{
    // The dialog comes forward first, so the child then takes the keyboard inside a dialog already
    // on top.
    toFront (true);
    first.toFront (true);
}
