#pragma once

#include "HostParameter.h"
#include "ParameterBounds.h"
#include "UIContainer.h"

#include <atomic>

// A pad that sets two parameters at once: X from the horizontal, Y from the vertical position.
class XYControlContainer : public UIContainer,
                           public juce::AudioProcessorValueTreeState::Listener,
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

    // May run on any thread: only stores the position and raises needsRepaint.
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void timerCallback() override;

    virtual void setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds);
    virtual void positionFromValue (float value, std::atomic<float>& position, const ParameterBounds& bounds);

    std::unique_ptr<ParameterBounds> xBounds;
    std::unique_ptr<ParameterBounds> yBounds;
    HostParameter* xHostParameter = nullptr;
    HostParameter* yHostParameter = nullptr;
    std::atomic<float> positionX { 0.0f };
    std::atomic<float> positionY { 0.0f };
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool latch = false;
    Parameter* xParameter = nullptr;
    Parameter* yParameter = nullptr;
    bool dragging = false;
    std::atomic<bool> needsRepaint { false };
    bool showHandle = true;

protected:
    // Removes the tree listeners; the most-derived destructor calls it first. Safe to call twice.
    void stopListening();

private:
    void applyMousePosition (const juce::MouseEvent& event);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYControlContainer)
};
