/*
 * Shows two wing values from a meter buffer as four moth wings whose spans and brightness follow
 * them, and two frequencies as note read-outs in the bottom corners. attach and each timer tick
 * call connectToBuffer, which retries the lookup until the buffer is found, then points wingSource
 * and readoutSource into it according to how many floats the meter keeps. Each tick for which
 * whileShowing reports inWindow sets label text only for changed frequencies and stores changed
 * wing values. placeWings then moves the wings and returns the area to repaint.
 */
#include "GlowmothViewContainer.h"

#include "controls/look/Fonts.h"

#include "engine/dsp/ParameterConverters.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
    constexpr int wingValueCount = 2;
    constexpr int bufferValueCount = 4; // two wing values, then two read-out frequencies

    // A number in fixed-point notation with this many decimals, whatever the process locale.
    juce::String fixedText (double value, int decimals)
    {
        std::ostringstream text;
        // The classic locale keeps the decimal point a dot and adds no group separators.
        text.imbue (std::locale::classic());
        text << std::fixed << std::setprecision (decimals) << value;
        return juce::String (text.str());
    }

    // A read-out frequency that is not a finite number shows as no frequency at all.
    float readableFrequency (float frequency)
    {
        return std::isfinite (frequency) ? frequency : 0.0f;
    }

    // Wing values below 0 (or not a number) count as fully open.
    float drawableWingValue (float value)
    {
        // Example: 0.7 stays 0.7, -2 and NaN become 0, and values above maximumWingValue are held
        // at it.
        return value > 0.0f ? juce::jmin (value, GlowmothViewContainer::maximumWingValue) : 0.0f;
    }

    // The wing outlines in a 1000 x 1000 box, y down, for a right wing (root at the left).
    juce::Path foreWingOutline()
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 410.6f);
        p.cubicTo (0.0f, 398.2f, 8.1f, 387.3f, 19.9f, 383.8f);
        p.cubicTo (117.5f, 354.4f, 543.5f, 226.5f, 624.5f, 211.7f);
        p.cubicTo (676.9f, 202.1f, 758.4f, 204.4f, 793.2f, 211.7f);
        p.cubicTo (839.3f, 221.4f, 880.7f, 247.3f, 911.1f, 271.5f);
        p.cubicTo (940.1f, 294.6f, 935.8f, 339.8f, 903.2f, 357.4f);
        p.cubicTo (832.4f, 395.5f, 703.0f, 455.4f, 532.5f, 492.8f);
        p.cubicTo (325.4f, 538.3f, 117.7f, 497.8f, 36.1f, 477.7f);
        p.cubicTo (14.9f, 472.5f, 0.0f, 453.5f, 0.0f, 431.6f);
        p.lineTo (0.0f, 410.6f);
        p.closeSubPath();
        return p;
    }

    juce::Path hindWingOutline()
    {
        juce::Path p;
        p.startNewSubPath (3.2f, 547.2f);
        p.cubicTo (1.6f, 531.4f, 16.0f, 518.6f, 31.5f, 522.0f);
        p.cubicTo (55.6f, 527.3f, 114.9f, 539.1f, 154.7f, 546.9f);
        p.cubicTo (180.6f, 552.0f, 206.7f, 555.6f, 233.1f, 557.5f);
        p.lineTo (591.3f, 584.3f);
        p.cubicTo (649.8f, 588.7f, 706.3f, 607.8f, 755.4f, 639.9f);
        p.lineTo (755.4f, 639.9f);
        p.cubicTo (801.0f, 669.7f, 790.7f, 739.2f, 738.4f, 754.5f);
        p.cubicTo (676.4f, 772.6f, 606.7f, 789.7f, 564.8f, 789.7f);
        p.cubicTo (476.2f, 789.7f, 218.8f, 806.4f, 129.2f, 778.2f);
        p.cubicTo (39.6f, 750.0f, 13.5f, 651.5f, 13.5f, 651.5f);
        p.lineTo (3.2f, 547.2f);
        p.closeSubPath();
        return p;
    }

    bool isLeftWing (int index) { return index == 0 || index == 2; }
    bool isForeWing (int index) { return index == 0 || index == 1; }
}

juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // A non-negative remainder, so notes far below 0 still name a note of the table.
    const int index = ((note % 12) + 12) % 12;
    // Example: note 60 gives index 0 and octave 60 / 12 - 1 = 4, so C4; note 61 gives C#4.
    return juce::String (names[index]) + juce::String (note / 12 - 1);
}

juce::String noteText (float frequency)
{
    frequency = readableFrequency (frequency);

    // The text has three lines: the rounded note's name, the deviation from it with two decimals,
    // and the frequency with one decimal followed by Hz. Only a deviation above the note gets a
    // plus sign, and fixedText supplies the minus. Example: a note of 69.25 rounded to 69 reads
    // A4, then +0.25.
    const float note = frequencyToNote (frequency);
    const float nearest = roundHalfAway (note);
    const float deviation = note - nearest;
    const auto deviationText = (deviation > 0.0f ? juce::String ("+") : juce::String()) + fixedText (deviation, 2);

    return noteName (static_cast<int> (nearest)) + "\n" + deviationText + "\n" + fixedText (frequency, 1) + "Hz";
}

GlowmothWing::GlowmothWing (int index) : wingIndex (index)
{
}

juce::Path GlowmothWing::outline() const
{
    auto path = isForeWing (wingIndex) ? foreWingOutline() : hindWingOutline();
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    // The 1000 x 1000 outline is stretched to the wing's bounds and shifted right by 1.5% of the
    // width. Left wings are then mirrored by x' = W - x, so their root sits at the right edge,
    // toward the centre.
    auto transform = juce::AffineTransform::scale (W / 1000.0f, H / 1000.0f).translated (0.015f * W, 0.0f);

    if (isLeftWing (wingIndex))
        transform = transform.followedBy (juce::AffineTransform (-1.0f, 0.0f, W, 0.0f, 1.0f, 0.0f));

    path.applyTransform (transform);
    return path;
}

juce::Colour GlowmothWing::fillColour() const
{
    const juce::Colour base (isForeWing (wingIndex) ? 0xff00b8f8 : 0xffffffff);
    // Example: v = 0 gives brightness 1, the full base colour, and v = 1 gives about 0.69; only
    // red, green and blue are scaled.
    const float brightness = 1.0f / (2.0f - std::cos (std::sqrt (wingValue)));
    const auto scaled = [brightness] (juce::uint8 channel)
    {
        return static_cast<juce::uint8> (static_cast<float> (channel) * brightness);
    };

    return juce::Colour (scaled (base.getRed()), scaled (base.getGreen()), scaled (base.getBlue()), base.getAlpha());
}

void GlowmothWing::paint (juce::Graphics& g)
{
    g.setColour (fillColour());
    g.fillPath (outline());
}

GlowmothViewContainer::GlowmothViewContainer (Parameter* controlParameter, std::string displayName)
    : UIContainer (controlParameter, std::move (displayName)),
      leftReadout (std::make_unique<juce::Label>()),
      rightReadout (std::make_unique<juce::Label>())
{
    // The font is created once for all instances; each instance copies it and changes only its own
    // height.
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    readoutFont = font;
    readoutFont.setHeight (14.0f);

    leftReadout->setColour (juce::Label::textColourId, juce::Colour (0xff54bd61));
    leftReadout->setJustificationType (juce::Justification::left);
    rightReadout->setColour (juce::Label::textColourId, juce::Colour (0xff00b8f8));
    rightReadout->setJustificationType (juce::Justification::right);

    for (auto* label : { leftReadout.get(), rightReadout.get() })
    {
        label->setFont (readoutFont);
        addAndMakeVisible (*label);
        // The left label is readoutLabels[0] and the right one is readoutLabels[1], matching the
        // order of the two read-out frequencies.
        readoutLabels.push_back (label);
    }

    // The wings draw over the read-outs.
    for (int index = 0; index < 4; ++index)
    {
        wings.push_back (std::make_unique<GlowmothWing> (index));
        addAndMakeVisible (*wings.back());
    }
}

GlowmothViewContainer::~GlowmothViewContainer()
{
    // Ticks stop before the wings and labels that the callback reads are released.
    stopTimer();
    wings.clear();
    readoutLabels.clear();
    leftReadout.reset();
    rightReadout.reset();
}

void GlowmothViewContainer::attach (juce::AudioProcessorValueTreeState&)
{
    // The view reads its kernel's buffer, not the parameter tree.
    connectToBuffer();
}

void GlowmothViewContainer::connectToBuffer()
{
    if (meterBuffer != nullptr)
        return;

    // A lookup that leaves meterBuffer null connects nothing, and the next tick tries again.
    lookUpMeterBuffer (meterLookup, parameter, meterBuffer);

    if (meterBuffer == nullptr)
        return;

    // Only floats the kernel keeps for this meter are read: a meter of two floats moves the wings
    // but leaves the read-outs empty.
    const int count = meterValueCount (parameter);

    if (count >= wingValueCount)
        wingSource = meterBuffer;

    if (count >= bufferValueCount)
        readoutSource = meterBuffer + wingValueCount;
}

void GlowmothViewContainer::timerCallback()
{
    if (! whileShowing.inWindow())
        return;

    connectToBuffer();

    if (readoutSource != nullptr)
    {
        for (size_t i = 0; i < 2; ++i)
        {
            // Mapping NaN to 0 before comparing matters: NaN never equals the stored value, so
            // without it the label would be reset every tick. The wing values below rely on the
            // same mapping.
            const float frequency = readableFrequency (readoutSource[i].load (std::memory_order_relaxed));

            if (frequency != lastReadoutValues[i])
            {
                lastReadoutValues[i] = frequency;
                readoutLabels[i]->setText (noteText (frequency), juce::dontSendNotification);
            }
        }
    }

    bool wingsChanged = false;

    if (wingSource != nullptr)
    {
        for (size_t j = 0; j < 2; ++j)
        {
            const float value = drawableWingValue (wingSource[j].load (std::memory_order_relaxed));

            if (value != lastWingValues[j])
            {
                lastWingValues[j] = value;
                wingsChanged = true;
            }
        }
    }

    // Only the moving wings are drawn again; the read-outs and the rest of the view stay as they are.
    if (wingsChanged)
        repaint (placeWings());
}

juce::Rectangle<int> GlowmothViewContainer::placeWings()
{
    juce::Rectangle<int> changed;

    // Before the first values arrive the wings stay unplaced.
    if (lastWingValues[0] < 0.0f || lastWingValues[1] < 0.0f)
        return changed;

    const auto W = static_cast<float> (getWidth());
    const auto H = getHeight();

    for (auto& wing : wings)
    {
        const float v = lastWingValues[isForeWing (wing->wingIndex) ? 0 : 1];
        int from = 0;
        int to = 0;

        if (isLeftWing (wing->wingIndex))
        {
            // Example with W = 400: v = 0 gives a left span of 100 to 199 and a right span of 200
            // to 300, and v = 1 shrinks both to the centre. v = 2 moves the left corner past the
            // centre, giving 199 to 300.
            from = static_cast<int> (W / 4.0f * v + W / 4.0f);
            to = static_cast<int> (W / 2.0f - 1.0f);
        }
        else
        {
            from = static_cast<int> (W / 2.0f);
            to = static_cast<int> ((1.0f - v) * W / 4.0f + W / 2.0f);
        }

        // Past 1 a wing turns over: the rectangle between the two corners, never a negative width.
        const juce::Rectangle<int> span (juce::jmin (from, to), 0, std::abs (to - from), H);

        // The repaint area covers the old and new bounds of each wing whose value or bounds
        // changed; an unchanged wing adds nothing.
        if (wing->wingValue != v || wing->getBounds() != span)
            changed = changed.getUnion (wing->getBounds()).getUnion (span);

        wing->wingValue = v;
        wing->setBounds (span);
    }

    return changed;
}

void GlowmothViewContainer::resized()
{
    UIContainer::resized();

    const int W = getWidth();
    const int H = getHeight();
    // c is 18% of the parent's height, not this view's, and the read-outs fill a strip that tall
    // at the bottom, a quarter of the width each. Example: a parent 500 high gives c = 90 and a
    // font 27 high, so the three lines of noteText take 81.
    const float c = static_cast<float> (getParentHeight()) * 0.18f;
    const auto labelTop = static_cast<int> (static_cast<float> (H) - c);

    leftReadout->setBounds (0, labelTop, W / 4, static_cast<int> (c));
    rightReadout->setBounds (W * 3 / 4, labelTop, W / 4, static_cast<int> (c));

    readoutFont.setHeight (0.3f * c);
    for (auto* label : readoutLabels)
        label->setFont (readoutFont);

    // The wing spans follow the width, so they are placed again; the returned area is not used
    // here.
    placeWings();
}
