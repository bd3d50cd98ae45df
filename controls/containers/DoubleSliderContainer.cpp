/*
 * Draws a two-mark track and turns presses and drags into changes of two frequency parameters.
 * attach looks up both host parameters, starts following them and starts a 33 ms timer. A followed
 * change raises needsRepaint, and the timer then moves the marks to the latest values, updates the
 * hertz labels and repaints. A left press picks one mark, or the band between them, and opens host
 * gestures on the parameters it will move. Each drag step and the release write values through
 * those gestures, and the release ends them.
 */
#include "DoubleSliderContainer.h"

#include "controls/ControlHelpers.h"
#include "controls/look/Fonts.h"

#include "engine/dsp/ParameterConverters.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // The gap to a mark inside which a press between the marks grabs that mark, not the band.
    constexpr float bandGrabMargin = 0.05f;

    // A missing parameter shows an empty label; otherwise the plain value passes through
    // toIntRounded and gets " Hz" appended.
    juce::String hertzText (const HostParameter* parameter)
    {
        if (parameter == nullptr)
            return {};

        return juce::String (toIntRounded (plainValueOf (*parameter))) + " Hz";
    }
}

DoubleSliderContainer::DoubleSliderContainer (Parameter* first, Parameter* second, std::string displayName,
                                              const std::vector<float>& colourValues)
    : UIContainer (first, std::move (displayName)),
      firstBounds (std::make_unique<ParameterBounds> (boundsOf (first))),
      secondBounds (std::make_unique<ParameterBounds> (boundsOf (second))),
      firstParameter (first),
      secondParameter (second),
      firstLabel (std::make_unique<juce::Label>()),
      secondLabel (std::make_unique<juce::Label>())
{
    // The font is created once for all instances and copied here, so setting the height changes
    // only this container's copy.
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto labelFont = font;
    labelFont.setHeight (18.0f);

    for (auto* label : { firstLabel.get(), secondLabel.get() })
    {
        addAndMakeVisible (*label);
        label->setFont (labelFont);
        // The labels cover the track, so they must let presses through to the container's mouse
        // handlers.
        label->setInterceptsMouseClicks (false, false);
    }

    firstLabel->setJustificationType (juce::Justification::centredLeft);
    secondLabel->setJustificationType (juce::Justification::centredRight);

    // More than three values are all kept, but paint reads only the first three colours.
    if (colourValues.size() >= 3)
    {
        colours.clear();

        for (const float value : colourValues)
            colours.push_back (colourFromBits (value));
    }
}

DoubleSliderContainer::~DoubleSliderContainer()
{
    // The follower and timer stop before anything else is torn down. Ending the gestures closes
    // any host gesture still open from a drag that was in progress when the container was
    // destroyed.
    follower.stop();
    stopTimer();
    gestures.end();
    firstLabel.reset();
    secondLabel.reset();
}

juce::Colour DoubleSliderContainer::colourFromBits (float bits)
{
    // A copy of the bytes: arithmetic or a conversion to double would turn the NaN patterns that
    // opaque reds are made of into other values.
    std::uint32_t argb = 0;
    // This guarantees the memcpy copies exactly the float's four bytes into the pattern.
    static_assert (sizeof (argb) == sizeof (bits));
    std::memcpy (&argb, &bits, sizeof (argb));
    return juce::Colour (static_cast<juce::uint32> (argb));
}

float DoubleSliderContainer::positionOfValue (float value, const ParameterBounds& bounds)
{
    const float lowNote = frequencyToNote (bounds.minimum);
    const float span = frequencyToNote (bounds.maximum) - lowNote;
    // Equal bounds give a zero span and put the mark at the left end rather than dividing by zero.
    // Values outside the bounds give positions below 0 or above 1.
    return span != 0.0f ? (frequencyToNote (value) - lowNote) / span : 0.0f;
}

void DoubleSliderContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    firstHostParameter = findHostParameter (tree, juce::String (firstBounds->id));
    secondHostParameter = findHostParameter (tree, juce::String (secondBounds->id));
    follower.follow (tree, { firstBounds->id, secondBounds->id });

    // The marks start at the current values; a missing parameter's mark stays at the left end.
    if (firstHostParameter != nullptr)
        firstPosition = positionOfValue (follower.latest (0), *firstBounds);

    if (secondHostParameter != nullptr)
        secondPosition = positionOfValue (follower.latest (1), *secondBounds);

    showValues();
    // Raising the flag makes the first timer tick take the followed values and repaint even if no
    // parameter changes.
    needsRepaint.store (true, std::memory_order_release);
    startTimer (33);
}

// Only a mark whose parameter reported a new value moves. A mark dragged beyond an end therefore
// stays there until its parameter next changes.
void DoubleSliderContainer::takeFollowedPositions()
{
    if (follower.takeFresh (0))
        firstPosition = positionOfValue (follower.latest (0), *firstBounds);

    if (follower.takeFresh (1))
        secondPosition = positionOfValue (follower.latest (1), *secondBounds);
}

void DoubleSliderContainer::timerCallback()
{
    // Reading and clearing the flag in one step means a change raised after this tick is caught on
    // the next one rather than lost.
    if (needsRepaint.exchange (false, std::memory_order_acquire))
    {
        takeFollowedPositions();
        showValues();
        repaint();
    }
}

void DoubleSliderContainer::showValues()
{
    firstLabel->setText (hertzText (firstHostParameter), juce::dontSendNotification);
    secondLabel->setText (hertzText (secondHostParameter), juce::dontSendNotification);
}

void DoubleSliderContainer::resized()
{
    UIContainer::resized();

    // Clamped so a container shorter than its title gets empty labels instead of a negative
    // height. Both labels share one area, and their justification puts one value at each end.
    const int below = juce::jmax (0, getHeight() - titleHeight);
    firstLabel->setBounds (0, titleHeight, getWidth(), below);
    secondLabel->setBounds (0, titleHeight, getWidth(), below);
}

void DoubleSliderContainer::paint (juce::Graphics& g)
{
    const float y0 = static_cast<float> (titleHeight);
    const float h = static_cast<float> (getHeight() - titleHeight);
    const float W = static_cast<float> (getWidth());
    // The mark x positions are in pixels. With W = 200 and positions 0.25 and 0.75, the segments
    // run 0–50, 50–150 and 150–200.
    const float a = W * firstPosition;
    const float b = W * secondPosition;

    // A mark dragged beyond an end, or past the other mark, leaves an empty segment.
    g.setColour (colours[0]);
    g.fillRect (juce::Rectangle<float> (0.0f, y0, juce::jmax (0.0f, a), h));

    g.setColour (dimmed ? colours[1].withAlpha (static_cast<juce::uint8> (0x4c)) : colours[1]);
    g.fillRect (juce::Rectangle<float> (a, y0, juce::jmax (0.0f, b - a), h));

    g.setColour (colours[2]);
    g.fillRect (juce::Rectangle<float> (b, y0, juce::jmax (0.0f, W - b), h));

    g.setColour (juce::Colour (0xffffffff));
    // Each mark is a 4-pixel bar centred on its x position, covering the middle 70% of the track's
    // height.
    g.fillRoundedRectangle (a - 2.0f, y0 + 0.15f * h, 4.0f, 0.7f * h, 1.6f);
    g.fillRoundedRectangle (b - 2.0f, y0 + 0.15f * h, 4.0f, 0.7f * h, 1.6f);
    g.drawRect (juce::Rectangle<float> (0.0f, y0, W, h), 1.0f);
}

void DoubleSliderContainer::mouseDown (const juce::MouseEvent& event)
{
    // A press on the track arrives twice (directly and as the container's own listener).
    if (isRepeatedPress (event))
        return;

    if (event.mods.isRightButtonDown())
    {
        // The right button never starts a drag; it opens the control editor listing both
        // parameters.
        if (delegate != nullptr)
            delegate->showControlEditor ({ ControlEditorEntry (juce::String (displayNameFromId (firstBounds->id)), firstParameter),
                                           ControlEditorEntry (juce::String (displayNameFromId (secondBounds->id)), secondParameter) });
        return;
    }

    const auto position = event.getEventRelativeTo (this).position;
    const float W = static_cast<float> (getWidth());

    // Presses on the title or on a zero-width track leave dragMode unchanged, so it stays none and
    // later drags do nothing.
    if (position.y < static_cast<float> (titleHeight) || W <= 0.0f)
        return;

    pressPosition = position.x / W;
    const float toFirst = std::abs (pressPosition - firstPosition);
    const float toSecond = std::abs (pressPosition - secondPosition);

    // With marks at 0.3 and 0.7, a press at 0.5 is 0.2 from each and grabs the band. A press at
    // 0.32 is only 0.02 from the first mark and grabs that mark. Ties between the marks go to the
    // second mark.
    if (pressPosition > firstPosition && pressPosition < secondPosition && toFirst > bandGrabMargin && toSecond > bandGrabMargin)
    {
        dragMode = DragMode::bothMarks;
        firstPositionAtPress = firstPosition;
        secondPositionAtPress = secondPosition;
        // Both parameters join one gesture, so the host sees a band move as a single action.
        gestures.begin ({ firstHostParameter, secondHostParameter });
    }
    else if (toSecond <= toFirst)
    {
        dragMode = DragMode::secondMark;
        gestures.begin ({ secondHostParameter });
    }
    else
    {
        dragMode = DragMode::firstMark;
        gestures.begin ({ firstHostParameter });
    }

    // The grabbed mark jumps to the pointer.
    dragStep (event);
}

void DoubleSliderContainer::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        dragStep (event);
}

void DoubleSliderContainer::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        dragStep (event);

    // This runs for a right-button release too. It clears the mode so later drags do nothing until
    // the next left press.
    dragMode = DragMode::none;
    gestures.end();
}

void DoubleSliderContainer::dragStep (const juce::MouseEvent& event)
{
    const float W = static_cast<float> (getWidth());

    if (dragMode == DragMode::none || W <= 0.0f)
        return;

    // p goes below 0 or above 1 once the pointer leaves the track.
    const float p = event.getEventRelativeTo (this).position.x / W;

    // A single mark follows the pointer beyond the ends; its value is bounded by the parameter's
    // range, and the next change brings the mark back to it.
    switch (dragMode)
    {
        case DragMode::firstMark:
            firstPosition = p;
            setParameterFromPosition (p, firstHostParameter, *firstBounds);
            break;

        case DragMode::secondMark:
            secondPosition = p;
            setParameterFromPosition (p, secondHostParameter, *secondBounds);
            break;

        case DragMode::bothMarks:
            // Each mark moves by the pointer's offset since the press and is clamped separately,
            // so pushing against an end narrows the band. Marks at 0.3 and 0.7, a press at 0.5 and
            // the pointer at 0.9 give 0.7 and 1.0.
            firstPosition = juce::jlimit (0.0f, 1.0f, firstPositionAtPress + p - pressPosition);
            secondPosition = juce::jlimit (0.0f, 1.0f, secondPositionAtPress + p - pressPosition);
            setParameterFromPosition (firstPosition, firstHostParameter, *firstBounds);
            setParameterFromPosition (secondPosition, secondHostParameter, *secondBounds);
            break;

        case DragMode::none:
            break;
    }

    showValues();
    repaint();
}

void DoubleSliderContainer::setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds)
{
    // Positions beyond the ends give the range's ends, as the host range would clamp them.
    gestures.assign (hostParameter, logFrequencyFrom0to1 (bounds.minimum, bounds.maximum, position));
}
