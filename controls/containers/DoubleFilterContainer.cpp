/*
 * Runs a combined low-pass and high-pass filter pad over six parameters in Slot order. attach
 * looks up the host parameters, starts the follower and places the handles. Host changes raise
 * needsRepaint through the follower. The 33 ms timer then moves the handles, refreshes the
 * read-outs and clears the curve, and paint rebuilds the curve lazily from DoubleFilterResponse. A
 * press picks a filter and opens gestures on its cutoff and resonance. Each drag step sets both
 * from the pointer's position.
 */
#include "DoubleFilterContainer.h"

#include "controls/ControlHelpers.h"
#include "controls/look/Fonts.h"

#include "engine/dsp/ParameterConverters.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace
{
    using Slot = DoubleFilterContainer::Slot;

    // The highest frequency drawn: the last column below half the fixed 44100 Hz drawing rate.
    constexpr float highestDrawnCutoff = 21940.299f;
    // The same limit in double, used to clamp each column's frequency while the curve is built.
    constexpr double highestColumnFrequency = 21940.29850746269;
    // The response stays a little inside the pad, so its outline never runs along the frame.
    constexpr float drawnLevelLimit = 23.0f;

    // Slot 0 takes the control's own parameter, and linked parameters fill slots 1..5 in order.
    // Missing ones stay null, and any beyond five are ignored.
    std::array<Parameter*, DoubleFilterContainer::slotCount> collectParameters (Parameter* own, const std::vector<Parameter*>& linked)
    {
        std::array<Parameter*, DoubleFilterContainer::slotCount> parameters {};
        parameters[0] = own;

        for (size_t i = 1; i < parameters.size() && i - 1 < linked.size(); ++i)
            parameters[i] = linked[i - 1];

        return parameters;
    }

    std::array<ParameterBounds, DoubleFilterContainer::slotCount> collectBounds (Parameter* own, const std::vector<Parameter*>& linked)
    {
        std::array<ParameterBounds, DoubleFilterContainer::slotCount> bounds;
        const auto parameters = collectParameters (own, linked);

        for (size_t i = 0; i < bounds.size(); ++i)
            bounds[i] = boundsOf (parameters[i]);

        return bounds;
    }

    // A switch counts as on from 0.5 up; a missing parameter counts as off.
    bool isOn (const HostParameter* parameter)
    {
        return parameter != nullptr && plainValueOf (*parameter) >= 0.5f;
    }
}

// The toggles are built from parameters, so parameters must stay declared before them.
DoubleFilterContainer::DoubleFilterContainer (Parameter* lowPassCutoffParameter, const std::vector<Parameter*>& linked,
                                              std::string displayName)
    : UIContainer (lowPassCutoffParameter, std::move (displayName)),
      bounds (collectBounds (lowPassCutoffParameter, linked)),
      parameters (collectParameters (lowPassCutoffParameter, linked)),
      lowPassToggle (std::make_unique<OnOffContainer> (parameters[lowPassSwitch], "", std::vector<std::string> { "LP", "LP" })),
      lowPassReadout (std::make_unique<juce::Label>()),
      highPassToggle (std::make_unique<OnOffContainer> (parameters[highPassSwitch], "", std::vector<std::string> { "HP", "HP" })),
      highPassReadout (std::make_unique<juce::Label>())
{
    addAndMakeVisible (*lowPassReadout);
    addAndMakeVisible (*highPassReadout);
    addAndMakeVisible (*lowPassToggle);
    addAndMakeVisible (*highPassToggle);
    lowPassReadout->setJustificationType (juce::Justification::centredRight);
    highPassReadout->setJustificationType (juce::Justification::centredLeft);
    lowPassReadout->setInterceptsMouseClicks (false, false);
    highPassReadout->setInterceptsMouseClicks (false, false);

    for (auto* toggle : { highPassToggle.get(), lowPassToggle.get() })
    {
        toggle->setColour (colour);
        embedWithoutTitle (*toggle);
    }

    // The timer polls needsRepaint about 30 times a second.
    startTimer (33);
}

// Stopping the follower first means no callback writes needsRepaint after this; gestures.end is
// the same call a mouse release makes.
DoubleFilterContainer::~DoubleFilterContainer()
{
    follower.stop();
    stopTimer();
    gestures.end();
    lowPassToggle.reset();
    highPassToggle.reset();
    lowPassReadout.reset();
    highPassReadout.reset();
}

void DoubleFilterContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<std::string> ids;

    for (size_t i = 0; i < slotCount; ++i)
    {
        // An ID absent from the tree leaves its slot null, and the code below then skips that
        // slot.
        hostParameters[i] = findHostParameter (tree, juce::String (bounds[i].id));
        ids.push_back (bounds[i].id);
    }

    // The IDs go in Slot order, so the follower's slot indices equal the Slot values that
    // takeFollowedValues uses.
    follower.follow (tree, ids);
    lowPassToggle->attach (tree);
    highPassToggle->attach (tree);

    lowPassOn = isOn (hostParameters[lowPassSwitch]);
    highPassOn = isOn (hostParameters[highPassSwitch]);

    // A layout before the attach had no values for the handles.
    updateHandlesFromHost();
    showSettings();
    // Clearing the curve makes the next paint rebuild it from the new values.
    curve.clear();
    repaint();
}

void DoubleFilterContainer::setColour (juce::Colour newColour)
{
    UIContainer::setColour (newColour);
    highPassToggle->setColour (newColour);
    lowPassToggle->setColour (newColour);
}

// x depends only on the cutoff and y only on the resonance.
juce::Point<int> DoubleFilterContainer::handleFor (float cutoff, float resonance) const
{
    const float W = static_cast<float> (getWidth());
    const float T = static_cast<float> (titleHeight);
    const float D = static_cast<float> (getHeight()) - T;
    const float R = decibelRange;

    // With minFrequency 12, octaves 11 and W=440, a 192 Hz cutoff is 4 octaves up, giving x=160.
    const float x = std::log2 (cutoff / minFrequency) * W / static_cast<float> (octaves);
    // With H=220, T=20 (so D=200) and R=24, a resonance of 0 gives y=120, +24 gives y=20 (the
    // pad's top) and -24 gives y=220 (the bottom).
    const float y = D - ((R + resonance) * D / (2.0f * R) - T);
    return { toIntTruncated (x), toIntTruncated (y) };
}

void DoubleFilterContainer::updateHandlesFromHost()
{
    const auto valueOr = [this] (Slot slot, float fallback)
    {
        return hostParameters[slot] != nullptr ? plainValueOf (*hostParameters[slot]) : fallback;
    };

    // A handle without its host parameters keeps its coordinates.
    const auto low = handleFor (valueOr (lowPassCutoff, 0.0f), valueOr (lowPassResonance, 0.0f));
    const auto high = handleFor (valueOr (highPassCutoff, 0.0f), valueOr (highPassResonance, 0.0f));

    // Each coordinate is replaced only when its own parameter exists; the fallbacks of 0 are never
    // used.
    if (hostParameters[lowPassCutoff] != nullptr)
        lowPassHandle.x = low.x;
    if (hostParameters[lowPassResonance] != nullptr)
        lowPassHandle.y = low.y;
    if (hostParameters[highPassCutoff] != nullptr)
        highPassHandle.x = high.x;
    if (hostParameters[highPassResonance] != nullptr)
        highPassHandle.y = high.y;
}

void DoubleFilterContainer::takeFollowedValues()
{
    // Each takeFresh clears its slot's flag, so a value is applied once per change.
    if (follower.takeFresh (lowPassCutoff))
        lowPassHandle.x = handleFor (follower.latest (lowPassCutoff), 0.0f).x;
    if (follower.takeFresh (lowPassResonance))
        lowPassHandle.y = handleFor (minFrequency, follower.latest (lowPassResonance)).y;
    if (follower.takeFresh (highPassCutoff))
        highPassHandle.x = handleFor (follower.latest (highPassCutoff), 0.0f).x;
    if (follower.takeFresh (highPassResonance))
        highPassHandle.y = handleFor (minFrequency, follower.latest (highPassResonance)).y;

    // Any value but 0 switches a filter on as it changes (while the attach reads from 0.5 up).
    if (follower.takeFresh (lowPassSwitch))
        lowPassOn = follower.latest (lowPassSwitch) != 0.0f;
    if (follower.takeFresh (highPassSwitch))
        highPassOn = follower.latest (highPassSwitch) != 0.0f;
}

void DoubleFilterContainer::timerCallback()
{
    // The flag is cleared as it is read; a change arriving after this raises it again for the next
    // tick.
    if (needsRepaint.exchange (false, std::memory_order_acquire))
    {
        takeFollowedValues();
        showSettings();
        curve.clear();
        repaint();
    }
}

void DoubleFilterContainer::resized()
{
    UIContainer::resized();
    // The curve's pixels depend on the size, so it is rebuilt at the next paint.
    curve.clear();

    const int W = getWidth();
    const int H = getHeight();
    // With W=300 and H=180, w=60 and h=20. The high-pass toggle sits at x=4 and the low-pass
    // toggle at x=236. The read-outs below them are 120 wide, with the low-pass one at x=180.
    const int w = W / 5;
    const int h = H / 9;
    const int y0 = titleHeight + 4;

    highPassToggle->setBounds (4, y0, w, h);
    highPassReadout->setBounds (0, y0 + h + 4, 2 * w, 2 * h);
    lowPassToggle->setBounds (W - w - 4, y0, w, h);
    lowPassReadout->setBounds (W - 2 * w, y0 + h + 4, 2 * w, 2 * h);

    // Handle pixels depend on the size, so they are placed again.
    updateHandlesFromHost();

    // The font is made once and copied for each resize.
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto readoutFont = font;
    // The read-out text is 5% of the parent's height, never below 0.1.
    readoutFont.setHeight (juce::jlimit (0.1f, 10000.0f, static_cast<float> (getParentHeight()) * 0.05f));
    lowPassReadout->setFont (readoutFont);
    highPassReadout->setFont (readoutFont);
}

bool DoubleFilterContainer::drawnSettings (Slot cutoffSlot, float& cutoff, float& resonance) const
{
    const auto* cutoffHost = hostParameters[cutoffSlot];
    // The resonance is always the slot after its cutoff in the Slot order.
    const auto* resonanceHost = hostParameters[static_cast<size_t> (cutoffSlot) + 1];

    if (cutoffHost == nullptr || resonanceHost == nullptr)
        return false;

    // For example, a cutoff of 5 Hz draws as 12 Hz, and a resonance of 30 dB draws as 24 dB.
    cutoff = juce::jlimit (minFrequency, highestDrawnCutoff, plainValueOf (*cutoffHost));
    resonance = juce::jlimit (-24.0f, 24.0f, plainValueOf (*resonanceHost));
    return true;
}

void DoubleFilterContainer::showSettings()
{
    updateReadout (*lowPassReadout, lowPassCutoff, lowPassOn);
    updateReadout (*highPassReadout, highPassCutoff, highPassOn);
}

void DoubleFilterContainer::updateReadout (juce::Label& readout, Slot cutoffSlot, bool on)
{
    // The text colour marks whether the filter is on.
    readout.setColour (juce::Label::textColourId, juce::Colour (on ? 0xffffffff : 0xff808080));

    float cutoff = 0.0f;
    float resonance = 0.0f;

    if (! drawnSettings (cutoffSlot, cutoff, resonance))
    {
        readout.setText ({}, juce::dontSendNotification);
        return;
    }

    std::ostringstream text;
    // A cutoff of 1234.56 and a resonance of -3.27 read as "1235 Hz" over "-3.3 dB".
    text << std::fixed << std::setprecision (0) << cutoff << " Hz\n" << std::setprecision (1) << resonance << " dB";
    readout.setText (juce::String (text.str()), juce::dontSendNotification);
}

void DoubleFilterContainer::rebuildCurve()
{
    // A filter without its host parameters is drawn as if it were off.
    float cutoff = 0.0f;
    float resonance = 0.0f;
    const bool lowPassDrawn = drawnSettings (lowPassCutoff, cutoff, resonance);
    response.setLowPass (cutoff, resonance, lowPassOn && lowPassDrawn);

    const bool highPassDrawn = drawnSettings (highPassCutoff, cutoff, resonance);
    response.setHighPass (cutoff, resonance, highPassOn && highPassDrawn);

    const int W = getWidth();
    const float H = static_cast<float> (getHeight());
    const float T = static_cast<float> (titleHeight);
    const float D = H - T;
    const float R = decibelRange;

    curve.clear();
    // The path starts at the bottom-left and ends at the bottom-right, so the filled area lies
    // under the response.
    curve.startNewSubPath (0.0f, H);

    for (int x = 0; x < W; ++x)
    {
        // With W=440, column 220 gives exponent 5.5, about 543 Hz. Column 439 gives about 24150
        // Hz, which is clamped to the highest drawn frequency.
        const double exponent = static_cast<double> (x) * static_cast<double> (octaves) / static_cast<double> (W);
        const double columnFrequency = juce::jlimit (static_cast<double> (minFrequency), highestColumnFrequency,
                                                     static_cast<double> (minFrequency) * std::pow (2.0, exponent));

        // A zero of the response (or a non-finite one) draws at the bottom of the drawn range.
        float level = 20.0f * std::log10 (response.magnitudeAt (static_cast<float> (columnFrequency)));
        // A magnitude of 0 gives minus infinity, which the clamp turns into -23. A NaN is caught
        // before the clamp and set to -23 too.
        level = std::isnan (level) ? -drawnLevelLimit : juce::jlimit (-drawnLevelLimit, drawnLevelLimit, level);

        // Level 0 lands mid-pad at T + D/2; the ±23 limit keeps the line just inside the frame.
        curve.lineTo (static_cast<float> (x), T + D * (R - level) / (2.0f * R));
    }

    curve.lineTo (static_cast<float> (W), H);
    curve.closeSubPath();
}

void DoubleFilterContainer::paint (juce::Graphics& g)
{
    // A cleared curve is rebuilt here, so several changes before one paint cost only one rebuild.
    if (curve.isEmpty())
        rebuildCurve();

    const float H = static_cast<float> (getHeight());
    // The fill fades from the colour at mid-height to a translucent form at the bottom.
    g.setGradientFill (juce::ColourGradient (colour, 0.0f, H * 0.5f, colour.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, H, false));
    g.fillPath (curve);

    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (curve, juce::PathStrokeType (1.0f));
    g.drawRect (juce::Rectangle<float> (0.0f, static_cast<float> (titleHeight), static_cast<float> (getWidth()),
                                        H - static_cast<float> (titleHeight)),
                1.0f);
}

void DoubleFilterContainer::setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& parameterBounds)
{
    if (hostParameter == nullptr)
        return;

    // A cutoff is recognised by comparing host parameter pointers; every other parameter maps
    // linearly.
    const bool isCutoff = hostParameter == hostParameters[lowPassCutoff] || hostParameter == hostParameters[highPassCutoff];
    // Linear example: bounds -24..24 at position 0.75 give 12.
    const float value = isCutoff ? logFrequencyFrom0to1 (parameterBounds.minimum, parameterBounds.maximum, position)
                                 : parameterBounds.minimum + position * (parameterBounds.maximum - parameterBounds.minimum);
    gestures.assign (hostParameter, value);
}

float DoubleFilterContainer::positionFromValue (float value, const ParameterBounds& parameterBounds) const
{
    const float span = parameterBounds.maximum - parameterBounds.minimum;
    // The inverse of the linear mapping (-24..24 and 12 give 0.75); an empty span gives 0 rather
    // than dividing by zero.
    return span != 0.0f ? (value - parameterBounds.minimum) / span : 0.0f;
}

bool DoubleFilterContainer::pressedOnToggle (const juce::MouseEvent& event) const
{
    auto* origin = event.originalComponent;

    // The press counts as a toggle press when it began on the toggle or on any of its children.
    for (const auto* toggle : { lowPassToggle.get(), highPassToggle.get() })
        if (origin == toggle || toggle->isParentOf (origin))
            return true;

    return false;
}

void DoubleFilterContainer::mouseDown (const juce::MouseEvent& event)
{
    // No control editor here; and a press on a toggle only switches that filter, the toggle's
    // events reaching the pad as its children's do.
    if (event.mods.isRightButtonDown() || pressedOnToggle (event) || isRepeatedPress (event))
        return;

    const auto pointer = event.getEventRelativeTo (this).position;

    // A press on the title strip, or with both filters off, starts no drag.
    if (pointer.y < static_cast<float> (titleHeight) || ! (lowPassOn || highPassOn))
        return;

    const juce::Point<int> at (toIntTruncated (pointer.x), toIntTruncated (pointer.y));

    if (lowPassOn && highPassOn)
    {
        const auto squaredDistance = [at] (juce::Point<int> handle)
        {
            const double dx = static_cast<double> (handle.x) - at.x;
            const double dy = static_cast<double> (handle.y) - at.y;
            return dx * dx + dy * dy;
        };

        // The high-pass filter wins a tie.
        lowPassSelected = squaredDistance (lowPassHandle) < squaredDistance (highPassHandle);
    }
    else
    {
        // With only one filter on, that filter is selected.
        lowPassSelected = lowPassOn;
    }

    const Slot cutoffSlot = lowPassSelected ? lowPassCutoff : highPassCutoff;
    (lowPassSelected ? lowPassHandle : highPassHandle) = at;
    // Gestures open on the selected filter's cutoff and its resonance, the slot after it.
    gestures.begin ({ hostParameters[cutoffSlot], hostParameters[static_cast<size_t> (cutoffSlot) + 1] });
    dragging = true;
    // The first step sets both values at the press point itself.
    dragStep (event);
}

void DoubleFilterContainer::mouseDrag (const juce::MouseEvent& event)
{
    // A drag with the right button down moves nothing.
    if (! event.mods.isRightButtonDown())
        dragStep (event);
}

void DoubleFilterContainer::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    // Every press that opened gestures ends here; dragging now blocks any later step.
    gestures.end();
}

void DoubleFilterContainer::dragStep (const juce::MouseEvent& event)
{
    const float W = static_cast<float> (getWidth());
    const float T = static_cast<float> (titleHeight);
    const float D = static_cast<float> (getHeight()) - T;

    // A rejected press never set dragging, and a pad of zero size would divide by zero below.
    if (! dragging || W <= 0.0f || D <= 0.0f)
        return;

    const auto pointer = event.getEventRelativeTo (this).position;
    // With W=440, pointer x=110 gives 0.25.
    const float px = juce::jlimit (0.0f, 1.0f, pointer.x / W);
    // With T=20 and D=200, pointer y=70 gives 0.75. Anything at or above T gives 1, and anything
    // below the bottom gives 0.
    const float py = juce::jlimit (0.0f, 1.0f, 1.0f - (juce::jmax (pointer.y, T) - T) / D);

    const size_t cutoffSlot = lowPassSelected ? lowPassCutoff : highPassCutoff;
    setParameterFromPosition (px, hostParameters[cutoffSlot], bounds[cutoffSlot]);
    setParameterFromPosition (py, hostParameters[cutoffSlot + 1], bounds[cutoffSlot + 1]);

    (lowPassSelected ? lowPassHandle : highPassHandle) = { toIntTruncated (pointer.x), toIntTruncated (pointer.y) };
    repaint();
}
