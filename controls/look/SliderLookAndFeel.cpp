/*
 * Turns a slider's value into short display text and paints bar sliders and knobs with it.
 * valueText tries fixed text, then a label from valueLabels, then the host's text rewritten by
 * formatValueText. That rewrite parses the leading number, rescales it for the parameter's unit
 * and prints it with formatNumber plus a suffix. Both draw methods share knobPath, curvePath and
 * cachedValue. The bar rebuilds its path on every paint; the knob reuses both paths until the
 * value or width changes, and with namedCurve set it draws a picture of curveName instead of the
 * value text.
 */
#include "SliderLookAndFeel.h"

#include "Fonts.h"
#include "engine/dsp/Parameter.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace
{
    juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    }

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    // Reads a decimal number (sign, digits, point, exponent) from the start of the text, leading
    // blanks skipped. False when the text starts with no number or it is outside the float range.
    bool readLeadingNumber (const std::string& text, float& result)
    {
        size_t i = 0;
        while (i < text.size() && std::isspace (static_cast<unsigned char> (text[i])) != 0)
            ++i;

        const size_t start = i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;

        // Digits before and after the point are counted together, so ".5" and "5." are numbers but
        // "." or "-" alone are not.
        size_t digits = 0;
        while (i < text.size() && isDigit (text[i]))
            ++i, ++digits;

        if (i < text.size() && text[i] == '.')
        {
            ++i;
            while (i < text.size() && isDigit (text[i]))
                ++i, ++digits;
        }

        if (digits == 0)
            return false;

        // An exponent is taken only when a digit follows the "e" and its sign, so "3e" or "3e+"
        // read as 3.
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        {
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-'))
                ++j;

            if (j < text.size() && isDigit (text[j]))
            {
                while (j < text.size() && isDigit (text[j]))
                    ++j;
                i = j;
            }
        }

        // Only the scanned span, from the sign on, is handed to strtof.
        const std::string number = text.substr (start, i - start);
        // Cleared first so a stale ERANGE from an earlier call cannot fail this one.
        errno = 0;
        const float value = std::strtof (number.c_str(), nullptr);

        if (errno == ERANGE || ! std::isfinite (value))
            return false;

        result = value;
        return true;
    }

    // The colour with its alpha replaced by the byte of this fraction.
    juce::Colour withAlphaByte (juce::Colour colour, int alpha)
    {
        return colour.withAlpha (static_cast<juce::uint8> (alpha));
    }
}

std::string SliderLookAndFeel::formatNumber (float value, int decimals) const
{
    bool trim = false;

    // Only when both ends of the range lie strictly inside -1..1; the decimals asked for are then
    // ignored.
    if (parameter != nullptr && std::abs (parameter->minimum) < 1.0f && std::abs (parameter->maximum) < 1.0f)
    {
        decimals = 2;
        trim = true;
    }

    std::ostringstream stream;
    stream << std::fixed << std::setprecision (decimals) << static_cast<double> (value);
    auto text = stream.str();

    if (trim)
    {
        // Drop the "0" before the decimal point (after the sign of a negative value).
        const size_t position = value < 0.0f ? 1 : 0;
        // Example: -0.25 prints as "-0.25" and becomes "-.25"; 0.5 prints as "0.50" and becomes
        // ".50".
        if (position < text.size() && text[position] == '0')
            text.erase (position, 1);
    }

    return text;
}

std::string SliderLookAndFeel::formatValueText (const std::string& hostText) const
{
    // Without a parameter, or when the text does not start with a number, the host text is shown
    // unchanged.
    if (parameter == nullptr)
        return hostText;

    float x = 0.0f;
    if (! readLeadingNumber (hostText, x))
        return hostText;

    float shown = x;
    int decimals = 0;
    std::string suffix;

    // decimals stays 0 unless a case sets it, so percent, milliseconds under a second, degrees and
    // decibels show whole numbers.
    switch (parameter->unit)
    {
        case ParameterUnit::plain:
            decimals = 1;
            break;
        case ParameterUnit::percent:
            suffix = "%";
            break;
        case ParameterUnit::seconds:
            decimals = 1;
            suffix = "s";
            break;
        case ParameterUnit::milliseconds:
            // Example: 1500 shows as "1.5s", 250 as "250ms".
            if (x >= 1000.0f)
            {
                shown = x / 1000.0f;
                decimals = 1;
                suffix = "s";
            }
            else
            {
                suffix = "ms";
            }
            break;
        case ParameterUnit::degrees:
            suffix = "\xc2\xb0";
            break;
        case ParameterUnit::rate:
            if ((parameter->flags & ParameterFlags::rateInHz) != 0)
            {
                decimals = 2;
                suffix = "Hz";
            }
            else
            {
                // Without the Hz flag the value is shown as its period in milliseconds, 1000 / x:
                // 4 gives "250ms", 0.5 gives 2000 ms and so "2.0s". A value of 0 gives an infinite
                // period and the host text is kept.
                const auto period = static_cast<float> ((1.0 / static_cast<double> (x)) * 1000.0);
                if (! std::isfinite (period))
                    return hostText;

                if (period >= 1000.0f)
                {
                    shown = period / 1000.0f;
                    decimals = 1;
                    suffix = "s";
                }
                else
                {
                    shown = period;
                    suffix = "ms";
                }
            }
            break;
        case ParameterUnit::frequency:
            // Example: 440 shows as "440Hz", 2.5 as "2.5Hz".
            decimals = (x >= 10.0f || x <= -10.0f) ? 0 : 1;
            suffix = "Hz";
            break;
        case ParameterUnit::decibels:
            suffix = "dB";
            break;
        // Units not listed keep the host text.
        default:
            return hostText;
    }

    return formatNumber (shown, decimals) + suffix;
}

std::string SliderLookAndFeel::valueText (juce::Slider& slider) const
{
    if (fixedText.isNotEmpty())
        return fixedText.toStdString();

    const double value = slider.getValue();

    if (! valueLabels.empty())
    {
        // The value is truncated toward zero, so 2.9 picks label 2 and anything strictly between
        // -1 and 1 picks label 0; values outside the list fall through to the number text.
        const auto index = static_cast<long long> (value);
        if (index >= 0 && index < static_cast<long long> (valueLabels.size()))
            return valueLabels[static_cast<size_t> (index)];
    }

    return formatValueText (slider.getTextFromValue (value).toStdString());
}

juce::Slider::SliderLayout SliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The whole component is the slider and the text box is empty; the draw methods paint the
    // value text themselves.
    layout.sliderBounds = { 0, 0, slider.getWidth(), slider.getHeight() };
    layout.textBoxBounds = {};
    return layout;
}

void SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Clearing both paths and storing the value here means a knob drawn later with this
    // look-and-feel finds empty paths and rebuilds them.
    knobPath.clear();
    curvePath.clear();
    cachedValue = static_cast<float> (slider.getValue());

    // The filled part runs from sliderPos down to the bottom edge, y + height.
    knobPath.addRectangle (static_cast<float> (x), sliderPos, static_cast<float> (width),
                           static_cast<float> (height) - (sliderPos - static_cast<float> (y)));

    // Dimmed, the top drops to alpha 0x66 and the bottom to 0x1a; undimmed, the bottom fades to
    // 0x99.
    const auto top = dimmed ? withAlphaByte (colour, 0x66) : colour;
    const auto bottom = dimmed ? withAlphaByte (colour, 0x1a) : withAlphaByte (colour, 0x99);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, static_cast<float> (height / 2),
                                             bottom, 0.0f, static_cast<float> (height), false));
    g.fillPath (knobPath);

    g.setColour (juce::Colour (0xffffffff));
    g.drawRect (x, y, width, height, 1);

    g.setFont (valueTextFont());
    // The text band sits just above the bar's top edge, or just below it when the bar reaches
    // within textHeight of the top, so the text stays inside the component.
    const int bandTop = sliderPos < static_cast<float> (textHeight) ? static_cast<int> (sliderPos)
                                                                   : static_cast<int> (sliderPos - static_cast<float> (textHeight));
    g.drawFittedText (fromUtf8 (valueText (slider)), 0, bandTop, width, textHeight, juce::Justification::centred, 2, 0.0f);
}

void SliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    const auto value = static_cast<float> (slider.getValue());

    // Both paths persist between paints and are cleared only when the value or width differs from
    // the cached ones.
    if (value != cachedValue || width != cachedWidth)
    {
        knobPath.clear();
        curvePath.clear();
        cachedValue = value;
        cachedWidth = width;
    }

    const float cx = static_cast<float> (width) * 0.5f + static_cast<float> (x);
    const float cy = static_cast<float> (height) * 0.5f + static_cast<float> (y);

    if (knobPath.isEmpty())
    {
        // Half a pixel inside the smaller half-extent, so the 1.5 px stroke is not clipped.
        const float r = static_cast<float> (juce::jmin (height / 2, width / 2)) - 0.5f;
        const float angle = (endAngle - startAngle) * sliderPos + startAngle;
        const float pi = juce::MathConstants<float>::pi;

        // The arc leaves a 0.2 pi gap around the bottom, where the dot below sits. Both are drawn
        // pointing down and then rotated about the centre by angle - pi, which turns straight down
        // (angle pi) into the slider's angle.
        knobPath.addArc (cx - r, cy - r, 2.0f * r, 2.0f * r, -0.9f * pi, 0.9f * pi, true);

        // The dot's diameter is 18% of the radius, and its lower edge sits one diameter inside the
        // arc.
        const float d = 0.18f * r;
        knobPath.addEllipse (cx - d / 2.0f, cy + r - 2.0f * d, d, d);
        knobPath.applyTransform (juce::AffineTransform::rotation (angle - pi, cx, cy));
    }

    g.setColour (dimmed ? withAlphaByte (colour, 0x66) : colour);
    g.strokePath (knobPath, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // White is set before the branch, so a named curve is also stroked in white.
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (valueTextFont());

    if (namedCurve)
    {
        // Built only when empty, so buildCurve runs again only after the value or width changes.
        if (curvePath.isEmpty())
            buildCurve (x, y, width, height, value);

        g.strokePath (curvePath, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    // The text box is the middle half of the width, centred vertically on the knob.
    g.drawFittedText (fromUtf8 (valueText (slider)), static_cast<int> (static_cast<float> (width) * 0.25f),
                      static_cast<int> (cy - static_cast<float> (textHeight) * 0.5f),
                      static_cast<int> (static_cast<float> (width) * 0.5f), textHeight,
                      juce::Justification::centred, 2, 0.0f);
}

void SliderLookAndFeel::buildCurve (int x, int y, int width, int height, float v)
{
    const float W = static_cast<float> (width);
    const float H = static_cast<float> (height);
    const float fy = static_cast<float> (y);
    const float twoPi = juce::MathConstants<float>::twoPi;

    // Point 0 starts the path and each later point adds a line, so each curve is one open
    // polyline. A name matched by no branch below leaves the path empty, so nothing is drawn and
    // the build is tried again on the next paint.
    auto addPoint = [this] (int index, float px, float py)
    {
        if (index == 0)
            curvePath.startNewSubPath (px, py);
        else
            curvePath.lineTo (px, py);
    };

    // v is read as 0..100 here. As v rises, m shrinks from 10 to about 1.67, narrowing the bell,
    // and t grows from 0 to about 0.42, pushing its halves apart. At v = 0 the points follow cx +
    // W * w / 3 with no gap.
    if (curveName == "shape")
    {
        const float s = v / 100.0f;
        const float m = 20.0f / ((5.0f * s + 1.0f) * 2.0f);
        const float t = (1.0f - 2.0f * m / 20.0f) * 0.5f;
        const float cx = static_cast<float> (x + width / 2);

        for (int i = -20; i <= 20; ++i)
        {
            const float w = static_cast<float> (i) / 40.0f;
            const float k = 2.0f * w * m / 20.0f;
            const float px = cx + W * (i < 0 ? k - t : k + t) * 0.5f * 2.0f / 3.0f;
            // A raised cosine: its top is at w = 0, a quarter of H above the baseline 0.6 * H + y,
            // and it returns to the baseline at w = -0.5 and 0.5.
            const float py = (H * 0.6f + fy) - (std::cos (twoPi * w) + 1.0f) * 0.5f * H * 0.25f;
            addPoint (i + 20, px, py);
        }
    }
    else if (curveName == "warmth")
    {
        // Gain runs from 0.01 at v = 0, where tanh is nearly a straight line, to 5.01 at v = 100,
        // a hard S. Dividing by tanh(gain) keeps the ends at exactly 0.15 * H above and below the
        // centre.
        const float gain = (v / 100.0f) * 0.5f * 10.0f + 0.01f;
        const float cx = static_cast<float> (x + width / 2);
        const float cy = static_cast<float> (y + height / 2);

        for (int i = -20; i <= 20; ++i)
        {
            const float u = static_cast<float> (i) / 20.0f;
            addPoint (i + 20, cx + W * u * 0.15f, cy - std::tanh (u * gain) / std::tanh (gain) * H * 0.15f);
        }
    }
    else if (curveName == "waveform")
    {
        // v is read as 0..1 here. Each weight peaks at 1 when v equals o / 3 and falls linearly to
        // 0 a third away, so neighbouring shapes cross-fade: v = 0.5 gives sine 0, triangle 0.5,
        // saw 0.5 and square 0.
        const float third = 0.33333334f;
        float weights[4];

        for (int o = 0; o < 4; ++o)
        {
            const float s = v - static_cast<float> (o) * third;
            weights[o] = juce::jmax (juce::jmin (1.0f - juce::jmin (3.0f * s, 1.0f), juce::jmin (3.0f * (s + third), 1.0f)), 0.0f);
        }

        for (int j = 0; j <= 40; ++j)
        {
            const float p = static_cast<float> (j) / 40.0f;

            float q = p + 0.25f;
            if (q > 1.0f)
                q -= 1.0f;

            float r = p + 0.5f;
            if (r > 1.0f)
                r -= 1.0f;

            // A sine, a triangle a quarter cycle ahead, a saw half a cycle ahead, and a square
            // whose end points are 0; each lies in -1..1.
            const float shapes[4] = {
                std::sin (twoPi * p),
                4.0f * juce::jmin (q, 1.0f - q) - 1.0f,
                2.0f * r - 1.0f,
                (j == 0 || j == 40) ? 0.0f : (p <= 0.5f ? 1.0f : -1.0f)
            };

            float py = 0.0f;
            for (int o = 0; o < 4; ++o)
                py += weights[o] * (H / 2.0f - 0.16f * H * shapes[o]);

            // 41 points spread evenly from 0.34 * W to 0.66 * W.
            addPoint (j, 0.34f * W + static_cast<float> (j) * (0.66f * W - 0.34f * W) / 40.0f, py);
        }
    }
}
