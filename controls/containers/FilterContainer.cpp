/*
 * Extends the XY pad to draw a filter's magnitude response over a logarithmic frequency axis, with
 * a text read-out of frequency and resonance. The curve is cached in a path, cleared whenever
 * followed values arrive or the size changes, and rebuilt in paint from the host parameters'
 * current values and the atomically read filter type. Coefficients come from
 * BiquadFilter::computeCoefficients at 44100 Hz and are evaluated on the unit circle for one
 * frequency per pixel column. X positions are written through a note-domain conversion, and Y
 * positions fall through to the base class.
 */
#include "FilterContainer.h"

#include "engine/dsp/BiquadFilter.h"
#include "controls/look/Fonts.h"
#include "engine/dsp/ParameterConverters.h"

#include <cmath>
#include <complex>
#include <iomanip>
#include <sstream>

FilterContainer::FilterContainer (Parameter* x, Parameter* y, std::string displayName)
    : XYControlContainer (x, y, std::move (displayName)),
      readout (std::make_unique<juce::Label>())
{
    latch = true;
    readout->setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (*readout);
}

FilterContainer::~FilterContainer()
{
    stopTimer();
    readout.reset();
}

// New values update the read-out and clear the curve so the next paint rebuilds it; this does not
// itself request a repaint.
void FilterContainer::followedValuesTaken()
{
    showSettings();
    curve.clear();
}

void FilterContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    XYControlContainer::attach (tree);
    showSettings();
}

bool FilterContainer::drawnSettings (float& frequency, float& resonance) const
{
    if (xHostParameter == nullptr || yHostParameter == nullptr)
        return false;

    // Both values come from each host parameter's normalised value via convertFrom0to1, then are
    // clamped: frequency from minFrequency to the axis top, and resonance to ±24 dB.
    frequency = juce::jlimit (minFrequency, 21940.299f, xHostParameter->convertFrom0to1 (xHostParameter->getValue()));
    resonance = juce::jlimit (-24.0f, 24.0f, yHostParameter->convertFrom0to1 (yHostParameter->getValue()));
    return true;
}

void FilterContainer::showSettings()
{
    float f = 0.0f;
    float q = 0.0f;

    if (! drawnSettings (f, q))
        return;

    std::ostringstream text;
    // Fixed notation with precision 0 and then 2 turns a frequency of 1000.4 and a resonance of
    // 3.456 into "F: 1000Hz / Q: 3.46dB".
    text << std::fixed << "F: " << std::setprecision (0) << f << "Hz / Q: " << std::setprecision (2) << q << "dB";
    readout->setText (juce::String (text.str()), juce::dontSendNotification);
}

void FilterContainer::setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds)
{
    // The frequency axis is linear in the note domain, as the host parameter's own range.
    if (hostParameter != nullptr && hostParameter == xHostParameter)
    {
        assignPlainValue (hostParameter, logFrequencyFrom0to1 (bounds.minimum, bounds.maximum, position));
        return;
    }

    XYControlContainer::setParameterFromPosition (position, hostParameter, bounds);
}

void FilterContainer::resized()
{
    UIContainer::resized();
    curve.clear();

    // The read-out height follows the parent's height, not the pad's, at 5% of it. It is placed a
    // third of that height below the title.
    const float h = static_cast<float> (getParentHeight()) * 0.05f;

    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto readoutFont = font;
    readoutFont.setHeight (0.9f * h);
    readout->setFont (readoutFont);
    readout->setBounds (0, static_cast<int> (static_cast<float> (titleHeight) + h / 3.0f), getWidth(), static_cast<int> (h));
}

void FilterContainer::rebuildCurve()
{
    curve.clear();

    // The response needs both current values; without them the pad shows only its outline.
    float f = 0.0f;
    float q = 0.0f;

    if (! drawnSettings (f, q))
        return;

    const int W = getWidth();
    const int H = getHeight();
    const float T = static_cast<float> (titleHeight);

    BiquadCoefficients coefficients;
    // The fixed 44100 Hz rate pairs with the 22050 Hz divisor used for omega below.
    coefficients.sampleRate = 44100.0f;
    const int type = filterType.load (std::memory_order_acquire);
    BiquadFilter::computeCoefficients (coefficients, f, q, 0.0f, type);

    const float fw = static_cast<float> (W);
    const float fh = static_cast<float> (H);
    const float padHeight = fh - T;
    const float R = decibelRange;

    // Whole columns per octave, at least one, so a pad narrower than its octave count never
    // divides by zero.
    const auto columnsPerOctave = static_cast<float> (juce::jmax<uint64_t> (1, static_cast<uint64_t> (juce::jmax (0, W)) / juce::jmax<uint64_t> (1, octaves)));

    curve.startNewSubPath (0.0f, fh);

    for (int x = 0; x < W; ++x)
    {
        float fx = minFrequency * std::pow (2.0f, static_cast<float> (x) / columnsPerOctave);
        fx = static_cast<float> (juce::jlimit (static_cast<double> (minFrequency), 21940.29850746269, static_cast<double> (fx)));

        // This puts half of 44100 Hz at pi, so 11025 Hz gives pi/2.
        const double omega = juce::MathConstants<double>::pi * fx / 22050.0;
        const std::complex<double> z1 = std::polar (1.0, omega);
        const std::complex<double> z2 = std::polar (1.0, 2.0 * omega);
        const double numerator = std::abs (static_cast<double> (coefficients.b0) * z2 + static_cast<double> (coefficients.b1) * z1
                                           + static_cast<double> (coefficients.b2));
        const double denominator = std::abs (z2 + static_cast<double> (coefficients.a1) * z1 + static_cast<double> (coefficients.a2));
        const auto magnitude = static_cast<float> (numerator / denominator);
        // A zero of the response (or a non-finite coefficient) would put the point at infinity;
        // far below the pad draws the same.
        float dB = 20.0f * std::log10 (magnitude);
        if (! std::isfinite (dB))
            dB = -10.0f * R;
        // With a range of 24 dB, points are limited to ±240 dB, which keeps them finite but lets
        // them fall far outside the pad.
        dB = juce::jlimit (-10.0f * R, 10.0f * R, dB);

        // This maps -R dB to the pad's bottom, +R dB to the bottom of the title and 0 dB to the
        // pad's middle. With a 200-pixel pad and a 20-pixel title, 0 dB lands at y = 120.
        curve.lineTo (static_cast<float> (x), padHeight - ((R + dB) * (padHeight / (2.0f * R)) - T));
    }

    // For any type but 0, the right edge first runs to half the height before the path closes down
    // to the bottom.
    if (type != 0)
        curve.lineTo (fw, fh * 0.5f);

    curve.lineTo (fw, fh);
    curve.closeSubPath();
}

void FilterContainer::paint (juce::Graphics& g)
{
    // The curve is rebuilt only when it has been cleared. It stays empty without both host
    // parameters, leaving just the outline.
    if (curve.isEmpty())
        rebuildCurve();

    const float H = static_cast<float> (getHeight());

    if (! curve.isEmpty() && ! g.getClipBounds().isEmpty())
    {
        const auto top = dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x66)) : colour;
        const auto bottom = dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x1a)) : colour.withAlpha (static_cast<juce::uint8> (0x66));
        // The fill fades from the top colour at half the height to the bottom colour at the
        // bottom. Dimming lowers both alphas, to 0x66 and 0x1a.
        g.setGradientFill (juce::ColourGradient (top, 0.0f, H * 0.5f, bottom, 0.0f, H, false));
        g.fillPath (curve);

        g.setColour (juce::Colour (0xffffffff));
        g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (juce::Colour (0xffffffff));
    // The outline frames only the pad below the title, with its height clamped at 0.
    g.drawRect (0, titleHeight, getWidth(), juce::jmax (0, getHeight() - titleHeight), 1);
}
