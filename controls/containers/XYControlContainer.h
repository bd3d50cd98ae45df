#pragma once

#include "controls/binding/DragGestures.h"
#include "controls/binding/ParameterBounds.h"
#include "controls/binding/ParameterFollower.h"
#include "controls/UIContainer.h"

#include <atomic>

// A pad that sets two parameters at once: X from the horizontal, Y from the vertical position.
class XYControlContainer : public UIContainer,
                           public juce::Timer
{
public:
    XYControlContainer (Parameter* xParameter, Parameter* yParameter, std::string name);
    ~XYControlContainer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void timerCallback() override;

    virtual void setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds);
    virtual void positionFromValue (float value, std::atomic<float>& position, const ParameterBounds& bounds);

    std::unique_ptr<ParameterBounds> xBounds;
    std::unique_ptr<ParameterBounds> yBounds;
    HostParameter* xHostParameter = nullptr;
    HostParameter* yHostParameter = nullptr;
    std::atomic<float> positionX { 0.0f };
    std::atomic<float> positionY { 0.0f };
    bool latch = false;
    Parameter* xParameter = nullptr;
    Parameter* yParameter = nullptr;
    bool dragging = false;
    // Raised from any thread when X or Y changed (or by a product editor); the timer repaints.
    std::atomic<bool> needsRepaint { false };
    bool showHandle = true;

protected:
    // Moves the positions to the values that changed since the last tick (message thread).
    void takeFollowedPositions();

    // After the timer has taken new values, before the repaint: a pad updates what it shows
    // besides its positions (read-outs, a cached curve) here, never while painting.
    virtual void followedValuesTaken() {}

    // Assigns a plain value to X's or Y's host parameter: within the drag's gesture while one is
    // open, else as an edit of its own.
    void assignPlainValue (HostParameter* hostParameter, float plainValue);

private:
    void applyMousePosition (const juce::MouseEvent& event);
    void endDrag();

    DragGestures dragGestures;
    ParameterFollower follower { needsRepaint };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYControlContainer)
};
