/*
 * Paints a dropdown's popup on a dark fill, tinted by a gradient of menuColour that fades from
 * alpha 0x40 at the top to 0x0d at the bottom. The combo box itself paints nothing, and its text
 * label is never moved.
 */
#include "ComboBoxLookAndFeel.h"

#include "Fonts.h"

void ComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int height)
{
    g.fillAll (juce::Colour (0xff1d1d1d));
    g.setGradientFill (juce::ColourGradient (menuColour.withAlpha (static_cast<juce::uint8> (0x40)), 0.0f, 0.0f,
                                             menuColour.withAlpha (static_cast<juce::uint8> (0x0d)), 0.0f,
                                             static_cast<float> (height), false));
    g.fillAll();
}

void ComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                             bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                             const juce::String&, const juce::Drawable* icon, const juce::Colour*)
{
    if (isTicked || isHighlighted)
    {
        // A ticked item is tinted more strongly than a highlighted one (0x80 against 0x33), and
        // the tick wins when an item is both.
        g.setColour (menuColour.withAlpha (static_cast<juce::uint8> (isTicked ? 0x80 : 0x33)));
        g.fillRect (area);
    }

    if (icon != nullptr)
    {
        // An item with an icon draws only the icon.
        icon->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (getPopupMenuFont());
    g.drawText (text, area, juce::Justification::centred, true);
}

juce::Font ComboBoxLookAndFeel::getPopupMenuFont()
{
    // The font is made once; each call returns a copy with its height set to 22.
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto copy = font;
    copy.setHeight (22.0f);
    return copy;
}

void ComboBoxLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto copy = font;
    copy.setHeight (20.0f);
    return copy;
}

void ComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label&)
{
}
