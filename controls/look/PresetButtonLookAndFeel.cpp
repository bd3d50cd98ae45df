/*
 * Draws text buttons as rounded boxes and toggle buttons as pills, all in one cached Oswald Light
 * font, with every colour read from the component's colour ids. A text button's fill, pressed fill
 * and outline come from buttonColourId, buttonOnColourId and textColourOnId, which
 * setButtonColours writes. A toggle reads the same TextButton ids, plus textColourOffId for its
 * outline.
 */
#include "PresetButtonLookAndFeel.h"

#include "Fonts.h"

juce::Font PresetButtonLookAndFeel::font (float height)
{
    // Built once on first call; each call returns a copy with its own height, so callers never
    // change the shared font.
    static const juce::Font stored = createOswaldFont (OswaldWeight::light);
    auto copy = stored;
    copy.setHeight (height);
    return copy;
}

void PresetButtonLookAndFeel::setButtonColours (juce::TextButton& button, juce::Colour fill, juce::Colour outline,
                                                juce::Colour pressedFill)
{
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::TextButton::textColourOnId, outline);
    button.setColour (juce::TextButton::buttonOnColourId, pressedFill);
}

juce::Font PresetButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 80% of the button height: a 30 px button gets a 24 px font.
    return font (static_cast<float> (buttonHeight) * 0.8f);
}

juce::Font PresetButtonLookAndFeel::getLabelFont (juce::Label& label)
{
    return font (static_cast<float> (label.getHeight()) * 0.8f);
}

void PresetButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool highlighted, bool down)
{
    auto fill = button.findColour (juce::TextButton::buttonColourId);
    if (down)
        fill = button.findColour (juce::TextButton::buttonOnColourId);
    else if (highlighted)
        fill = fill.brighter (0.08f);

    const auto bounds = button.getLocalBounds().toFloat();
    // Integer division before the cast: a 30 px button gets a radius of 7, not 7.5.
    const auto radius = static_cast<float> (button.getHeight() / 4);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, radius);

    auto outline = button.findColour (juce::TextButton::textColourOnId);
    if (! button.isEnabled())
        outline = outline.darker (0.4f);

    g.setColour (outline);
    g.drawRoundedRectangle (bounds, radius, 2.0f);
}

void PresetButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    auto fill = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                           : juce::TextButton::buttonColourId);
    if (highlighted)
        fill = fill.brighter (0.08f);

    // Inset 2 px at each side and 1 px at top and bottom, clamped at zero for tiny buttons; a
    // radius of half the box height rounds the ends fully.
    const int bw = juce::jmax (0, button.getWidth() - 4);
    const int bh = juce::jmax (0, button.getHeight() - 2);
    const juce::Rectangle<float> box (2.0f, 1.0f, static_cast<float> (bw), static_cast<float> (bh));
    const auto radius = static_cast<float> (bh / 2);

    g.setColour (fill);
    g.fillRoundedRectangle (box, radius);

    const auto outline = button.findColour (juce::TextButton::textColourOffId);
    // A fully transparent zero colour means the toggle gets no outline.
    if (outline.getARGB() != 0x00000000)
    {
        g.setColour (outline);
        g.drawRoundedRectangle (box, radius, static_cast<float> (bh) * 0.04f);
    }

    g.setFont (font (static_cast<float> (button.getHeight()) * 0.7f));
    g.setColour (juce::Colour (0xffffffff));
    g.drawFittedText (button.getButtonText(), box.toNearestInt(), juce::Justification::centred, 2);
}
