/*
 * Paints text buttons and toggle buttons. A text button is white while pressed, lightened while
 * hovered and otherwise its background colour. Its black Oswald text is centred in a band. A
 * toggle fills its box when on and may outline it or give it a faint gradient when off. Its
 * content is then chosen in this order: a shape icon, bars for a plus or minus sign, and finally
 * text.
 */
#include "ButtonLookAndFeel.h"

#include "Fonts.h"

#include <cmath>

void ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button&, const juce::Colour& backgroundColour,
                                              bool highlighted, bool down)
{
    if (down)
    {
        g.fillAll (juce::Colour (0xffffffff));
        return;
    }

    if (highlighted)
    {
        auto lighten = [] (juce::uint8 c)
        {
            // Each channel keeps about 0.714 of its distance from 255. For example, 45 becomes 255
            // − 210 × 0.714 ≈ 105.
            return static_cast<juce::uint8> (static_cast<int> (255.0f - static_cast<float> (255 - c) * 0.71428573f));
        };

        g.fillAll (juce::Colour (lighten (backgroundColour.getRed()), lighten (backgroundColour.getGreen()),
                                 lighten (backgroundColour.getBlue()), backgroundColour.getAlpha()));
        return;
    }

    g.fillAll (backgroundColour);
}

juce::Font ButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = oswaldRegularFont();
    font.setHeight (static_cast<float> (buttonHeight) * 0.7f);
    return font;
}

void ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float height = static_cast<float> (button.getHeight());
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (juce::Colour (0xff000000));

    // The text band is at least textHeight tall, or 10% of the button's height if that is larger,
    // and is centred vertically.
    const float band = juce::jmax (static_cast<float> (textHeight), 0.1f * height);
    g.drawFittedText (button.getButtonText(), 0, static_cast<int> (height * 0.5f - band * 0.5f), button.getWidth(),
                      static_cast<int> (band), juce::Justification::centred, 2, 0.0f);
}

void ButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const bool on = button.getToggleState();
    const float width = static_cast<float> (button.getWidth());
    const float height = static_cast<float> (button.getHeight());

    // With custom colours the box colour depends on the state; otherwise both states use the
    // common colour.
    auto boxColour = useCustomColours ? (on ? boxOnColour : boxOffColour) : colour;
    if (dimmed)
        boxColour = boxColour.withAlpha (static_cast<juce::uint8> (0x66));
    g.setColour (boxColour);

    // squareBox uses the shorter side, so the box is centred in the longer direction.
    const float boxWidth = squareBox ? juce::jmin (width, height) : width;
    const float boxHeight = squareBox ? juce::jmin (width, height) : height;
    const juce::Rectangle<float> box ((width - boxWidth) * 0.5f, (height - boxHeight) * 0.5f, boxWidth, boxHeight);

    if (on)
    {
        g.fillRect (box);
        g.setColour (useCustomColours ? textOnColour : juce::Colour (0xff000000));
    }
    else
    {
        if (gradientWhenOff)
        {
            // The gradient always comes from boxOffColour: the top is its channels at 40%, the
            // bottom is the colour itself, and both are at alpha 0x33.
            const auto top = juce::Colour (static_cast<juce::uint8> (static_cast<int> (boxOffColour.getRed() * 0.4f)),
                                           static_cast<juce::uint8> (static_cast<int> (boxOffColour.getGreen() * 0.4f)),
                                           static_cast<juce::uint8> (static_cast<int> (boxOffColour.getBlue() * 0.4f)),
                                           static_cast<juce::uint8> (0x33));
            g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, boxOffColour.withAlpha (static_cast<juce::uint8> (0x33)),
                                                    0.0f, height, false));
            g.fillRect (box);
        }

        // The outline is drawn with the current fill, which is the gradient when one was set just
        // above.
        if (outlineWhenOff)
            g.drawRect (box, 1.0f);

        if (useCustomColours)
            g.setColour (textOffColour);
    }

    // Icons are drawn in white whatever the state, and no text is drawn with them.
    if (drawShapeIcons)
    {
        const auto icon = shapeIcon (button.getButtonText(), boxWidth, boxHeight);
        g.setColour (juce::Colour (0xffffffff));
        g.strokePath (icon, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    auto text = button.getButtonText();
    // An empty button text falls back to onText or offText.
    if (text.isEmpty())
        text = on ? onText : offText;

    if (const auto sign = signBars (text, box); ! sign.isEmpty())
    {
        g.fillRectList (sign);
        return;
    }

    g.setFont (valueTextFont());
    const float band = juce::jmax (static_cast<float> (textHeight), 0.1f * height);
    g.drawFittedText (text, 0, static_cast<int> (height * 0.5f - band * 0.5f), static_cast<int> (width),
                      static_cast<int> (band), juce::Justification::centred, 2, 0.0f);
}

juce::RectangleList<float> ButtonLookAndFeel::signBars (const juce::String& text, juce::Rectangle<float> box)
{
    const bool plus = text == "+";
    const bool minus = text == "-" || text == juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
    if (! plus && ! minus)
        return {};

    // About as tall as the value text's capitals, which are drawn at a height in step with the
    // buttons'. Whole pixels, so the bars are drawn sharp; the length keeps the thickness's parity,
    // so both bars of the plus are centred on each other.
    const float side = juce::jmin (box.getWidth(), box.getHeight());
    // The thickness is at least 2 px. For example, side 25 gives thickness round(2.5) = 3 and
    // length round(17.5) = 18. Since 18 − 3 is odd, the length drops to 17.
    const float thickness = juce::jmax (2.0f, std::round (side * 0.1f));
    float length = std::round (side * 0.7f);
    if (std::fmod (length - thickness, 2.0f) != 0.0f)
        length -= 1.0f;
    // In a box too small for bars, the sign is left to the text path.
    if (length <= thickness)
        return {};

    const float left = std::round (box.getCentreX() - length * 0.5f);
    const float top = std::round (box.getCentreY() - length * 0.5f);
    // This is the offset that centres each bar across the other one: (17 − 3) / 2 = 7 in the
    // example above.
    const float across = (length - thickness) * 0.5f;

    juce::RectangleList<float> bars;
    bars.addWithoutMerging ({ left, top + across, length, thickness });
    if (plus)
        bars.addWithoutMerging ({ left + across, top, thickness, length });
    return bars;
}

juce::Path ButtonLookAndFeel::shapeIcon (const juce::String& name, float w, float h)
{
    // The icon spans 15% to 85% of the width and 25% to 75% of the height. hd is negative, so
    // adding a multiple of hd moves upward: yB + hd is yT, and y0 lies at 0.375 of the height.
    const float xL = 0.15f * w;
    const float xR = 0.85f * w;
    const float wd = xR - xL;
    const float yT = 0.25f * h;
    const float yB = 0.75f * h;
    const float hd = yT - yB;
    const float yM = 0.5f * h;
    const float y0 = yB + 0.75f * hd;

    // px maps a 0..1 fraction across the icon's width.
    auto px = [xL, wd] (float f) { return xL + f * wd; };

    juce::Path p;
    auto start = [&] (float f, float y) { p.startNewSubPath (px (f), y); };
    auto line = [&] (float f, float y) { p.lineTo (px (f), y); };
    auto curve = [&] (float f1, float y1, float f2, float y2, float f3, float y3)
    {
        p.cubicTo (px (f1), y1, px (f2), y2, px (f3), y3);
    };

    if (name == "sin")
    {
        start (0.0f, yM);
        for (int i = 0; i < 200; ++i)
        {
            const float f = static_cast<float> (i) / 200.0f;
            // This draws a sine of amplitude half the icon's height, as 200 points across the
            // width.
            line (f, yM + 0.5f * hd * std::sin (f / 0.1570796326795f));
        }
    }
    else if (name == "tri")
    {
        start (0.0f, yM); line (0.25f, yT); line (0.75f, yB); line (1.0f, yM);
    }
    else if (name == "saw")
    {
        start (0.0f, yB); line (1.0f, yT); line (1.0f, yB);
    }
    else if (name == "isaw")
    {
        start (0.0f, yT); line (1.0f, yB); line (1.0f, yT);
    }
    else if (name == "sqr")
    {
        start (0.0f, yM); line (0.0f, yT); line (0.5f, yT); line (0.5f, yB); line (1.0f, yB); line (1.0f, yM);
    }
    else if (name == "rand")
    {
        // The levels are fixed, so the icon looks the same every time. Each level is in
        // thousandths of hd, truncated to whole pixels.
        static const int levels[] = { 400, 753, 104, 333, 912, 543 };
        start (0.0f, yM);

        for (int k = 0; k < 6; ++k)
        {
            const float y = yB + static_cast<float> (static_cast<int> (static_cast<float> (levels[k]) * static_cast<float> (static_cast<int> (hd)) / 1000.0f));
            // The step edges are truncated to whole pixels, so the vertical parts are drawn sharp.
            p.lineTo (static_cast<float> (static_cast<int> (xL + static_cast<float> (k) * wd / 6.0f)), y);
            p.lineTo (static_cast<float> (static_cast<int> (xL + static_cast<float> (k + 1) * wd / 6.0f)), y);
        }
    }
    else if (name == "lowpass")
    {
        start (0.0f, y0); line (0.4f, y0); curve (0.69f, y0, 0.7f, yB + 1.5f * hd, 1.0f, yB);
    }
    else if (name == "hipass")
    {
        start (0.0f, yB); curve (0.3f, yB + 1.5f * hd, 0.29f, y0, 0.6f, y0); line (1.0f, y0);
    }
    else if (name == "bandpass")
    {
        start (0.0f, yB); line (0.25f, yB); curve (0.5f, yB + 1.15f * hd, 0.5f, yB + 1.15f * hd, 0.75f, yB); line (1.0f, yB);
    }
    else if (name == "notch")
    {
        start (0.0f, y0); line (0.35f, y0); curve (0.5f, yB - 0.15f * hd, 0.5f, yB - 0.15f * hd, 0.65f, y0); line (1.0f, y0);
    }
    else if (name == "lowshelf")
    {
        const float y1 = yB + 0.35f * hd;
        start (0.0f, y1); line (0.25f, y1); curve (0.5f, y1, 0.5f, y0, 0.75f, y0); line (1.0f, y0);
    }
    else if (name == "stop")
    {
        start (0.0f, yT); line (0.2f, yT); line (0.2f, yB); line (0.8f, yB); line (0.8f, yT); line (1.0f, yT);
    }
    else if (name == "rampUpAndDown")
    {
        start (0.0f, yT); line (0.2f, yT); line (0.4f, yB); line (0.6f, yB); line (0.8f, yT); line (1.0f, yT);
    }
    else if (name == "rampDown")
    {
        start (0.0f, yT); line (0.2f, yT); line (0.5f, yB); line (0.8f, yB); line (0.8f, yT); line (1.0f, yT);
    }
    else if (name == "rampUp")
    {
        start (0.0f, yT); line (0.2f, yT); line (0.2f, yB); line (0.5f, yB); line (0.8f, yT); line (1.0f, yT);
    }

    // An unknown name yields an empty path.
    return p;
}
