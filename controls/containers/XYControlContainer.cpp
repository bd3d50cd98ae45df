/*
 * Runs a pad that turns the pointer's place into two fractions from 0 to 1, one per axis, and maps
 * each one linearly onto its parameter's plain range. Values are sent through the drag gestures.
 * Changes from the host reach the pad through the follower, which raises needsRepaint. A 33 ms
 * timer then moves the positions to the fresh values and repaints. attach must run before a drag,
 * because it looks up the host parameters the drags write to. Unless latch is set, a release puts
 * both axes back at their minimum.
 */
#include "XYControlContainer.h"

#include <cmath>

// A null parameter leaves the bounds at ParameterBounds' defaults.
ParameterBounds boundsOf (const Parameter* parameter)
{
    ParameterBounds bounds;

    if (parameter != nullptr)
    {
        bounds.minimum = parameter->minimum;
        bounds.maximum = parameter->maximum;
        bounds.id = parameter->id;
    }

    return bounds;
}

XYControlContainer::XYControlContainer (Parameter* x, Parameter* y, std::string displayName)
    : UIContainer (x, std::move (displayName)),
      xBounds (std::make_unique<ParameterBounds> (boundsOf (x))),
      yBounds (std::make_unique<ParameterBounds> (boundsOf (y))),
      xParameter (x),
      yParameter (y)
{
}

XYControlContainer::~XYControlContainer()
{
    // The follower and the timer stop first, so neither can call back into a part-destroyed pad.
    // endDrag then closes any gesture still open.
    follower.stop();
    stopTimer();
    endDrag();
}

void XYControlContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    xHostParameter = findHostParameter (tree, juce::String (xBounds->id));
    yHostParameter = findHostParameter (tree, juce::String (yBounds->id));
    // Index 0 is X and index 1 is Y, in this order; takeFollowedPositions relies on it.
    follower.follow (tree, { xBounds->id, yBounds->id });
    // 33 ms gives about 30 checks a second.
    startTimer (33);
}

void XYControlContainer::takeFollowedPositions()
{
    if (follower.takeFresh (0))
        positionFromValue (follower.latest (0), positionX, *xBounds);

    if (follower.takeFresh (1))
        positionFromValue (follower.latest (1), positionY, *yBounds);
}

void XYControlContainer::timerCallback()
{
    // exchange clears the flag as it reads it, so any number of changes between two ticks costs
    // one repaint.
    if (needsRepaint.exchange (false, std::memory_order_acquire))
    {
        takeFollowedPositions();
        followedValuesTaken();
        repaint();
    }
}

void XYControlContainer::assignPlainValue (HostParameter* hostParameter, float plainValue)
{
    dragGestures.assign (hostParameter, plainValue);
}

void XYControlContainer::setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds)
{
    // For example, with a minimum of 20, a maximum of 200 and a position of 0.5, the value is 20 +
    // 180 × 0.5 = 110.
    assignPlainValue (hostParameter, bounds.minimum + (bounds.maximum - bounds.minimum) * position);
}

void XYControlContainer::positionFromValue (float value, std::atomic<float>& position, const ParameterBounds& bounds)
{
    const float span = bounds.maximum - bounds.minimum;
    // This is the inverse of setParameterFromPosition: 110 in 20..200 gives 0.5. A zero span gives
    // 0 rather than dividing by zero.
    position.store (span != 0.0f ? (value - bounds.minimum) / span : 0.0f, std::memory_order_relaxed);
}

void XYControlContainer::mouseDown (const juce::MouseEvent& event)
{
    // A right click opens the editor for both parameters and never starts a drag.
    if (event.mods.isRightButtonDown())
    {
        if (delegate != nullptr && ! isRepeatedPress (event))
            delegate->showControlEditor ({ ControlEditorEntry (juce::String (displayNameFromId (xBounds->id)), xParameter),
                                           ControlEditorEntry (juce::String (displayNameFromId (yBounds->id)), yParameter) });
        return;
    }

    // Presses on the title strip are ignored.
    if (event.getEventRelativeTo (this).position.y >= static_cast<float> (titleHeight))
    {
        // One gesture per axis from press to release, as hosts record a touch.
        if (! dragging)
            dragGestures.begin ({ xHostParameter, yHostParameter });

        dragging = true;
        applyMousePosition (event);
    }
}

void XYControlContainer::endDrag()
{
    dragging = false;
    dragGestures.end();
}

void XYControlContainer::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        applyMousePosition (event);
}

void XYControlContainer::mouseUp (const juce::MouseEvent& event)
{
    // Without latch, a release snaps both positions to 0, which is each parameter's minimum.
    if (! event.mods.isRightButtonDown() && ! latch)
    {
        positionX.store (0.0f);
        positionY.store (0.0f);
        setParameterFromPosition (0.0f, xHostParameter, *xBounds);
        setParameterFromPosition (0.0f, yHostParameter, *yBounds);
        repaint();
    }

    // endDrag runs on every release, right button included, so the gestures are always closed.
    endDrag();
}

void XYControlContainer::applyMousePosition (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    const auto position = event.getEventRelativeTo (this).position;
    const float W = static_cast<float> (getWidth());
    const float H = static_cast<float> (getHeight());
    const float T = static_cast<float> (titleHeight);
    // Positions above the pad count as its top edge.
    const float my = juce::jmax (position.y, T);

    // Floating-point arithmetic throughout; an empty pad leaves the positions at 0.
    const float px = W > 0.0f ? juce::jlimit (0.0f, 1.0f, position.x / W) : 0.0f;
    // Y is flipped so that the top is 1. For example, with H 230, T 30 and the pointer at y 80: 1
    // − 50 / 200 = 0.75.
    const float py = H > T ? juce::jlimit (0.0f, 1.0f, 1.0f - (my - T) / (H - T)) : 0.0f;

    positionX.store (px);
    positionY.store (py);
    setParameterFromPosition (px, xHostParameter, *xBounds);
    setParameterFromPosition (py, yHostParameter, *yBounds);
    repaint();
}

void XYControlContainer::resized()
{
    UIContainer::resized();
}

void XYControlContainer::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const int T = titleHeight;
    const juce::Rectangle<int> pad (0, T, W, juce::jmax (0, H - T));

    // The fill and the handle are drawn only during a drag; otherwise only the outline shows.
    if (dragging)
    {
        const float px = positionX.load();
        const float py = positionY.load();
        auto alphaByte = [] (float fraction)
        {
            return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::round (fraction * 255.0f))));
        };

        // X fades in the control's colour and Y fades in a white overlay, each at up to 70%
        // opacity. For example, px 1 gives round(178.5) = 179.
        g.setColour (colour.withAlpha (alphaByte (0.7f * px)));
        g.fillRect (pad);
        g.setColour (juce::Colour (0xffffffff).withAlpha (alphaByte (0.7f * py)));
        g.fillRect (pad);

        if (showHandle)
        {
            // The handle's centre stays 10 px inside the pad. jmax keeps the upper limit from
            // falling below the lower one on very small pads.
            const int hx = juce::jlimit (10, juce::jmax (10, W - 10), static_cast<int> (static_cast<float> (W) * px));
            const int hy = juce::jlimit (T + 10, juce::jmax (T + 10, H - 10),
                                         static_cast<int> ((1.0f - py) * static_cast<float> (H - T) + static_cast<float> (T)));
            g.setColour (juce::Colour (0xffffffff));
            g.fillEllipse (static_cast<float> (hx - 10), static_cast<float> (hy - 10), 20.0f, 20.0f);
            g.setColour (colour);
            g.fillEllipse (static_cast<float> (hx - 9), static_cast<float> (hy - 9), 18.0f, 18.0f);
        }
    }

    g.setColour (juce::Colour (0xffffffff));
    g.drawRect (pad, 1);
}
