#pragma once

#include "DoubleFilterResponse.h"
#include "controls/binding/DragGestures.h"
#include "OnOffContainer.h"
#include "controls/binding/ParameterBounds.h"
#include "controls/binding/ParameterFollower.h"
#include "controls/UIContainer.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// One pad for a low-pass and a high-pass filter together: it draws their combined magnitude
// response, a drag moves the nearer filter's cutoff (across) and resonance (up and down), two
// toggles switch the filters and two read-outs give their settings.
class DoubleFilterContainer : public UIContainer,
                              public juce::Timer
{
public:
    // The six parameters, in the order the control takes them.
    enum Slot : size_t
    {
        lowPassCutoff = 0,
        lowPassResonance,
        lowPassSwitch,
        highPassCutoff,
        highPassResonance,
        highPassSwitch,
        slotCount
    };

    // The control's own parameter is the low-pass cutoff; the linked ones follow in slot order.
    DoubleFilterContainer (Parameter* lowPassCutoffParameter, const std::vector<Parameter*>& linked, std::string name);
    ~DoubleFilterContainer() override;

    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void setColour (juce::Colour newColour) override;
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Assigns the value at a position 0..1 of a parameter's bounds: note-domain for the cutoffs,
    // linear otherwise.
    virtual void setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds);
    virtual float positionFromValue (float value, const ParameterBounds& bounds) const;

    // The pixel point of a filter's cutoff and resonance on the pad (not limited to the pad).
    juce::Point<int> handleFor (float cutoff, float resonance) const;

    std::array<ParameterBounds, slotCount> bounds;
    std::array<HostParameter*, slotCount> hostParameters {};
    std::array<Parameter*, slotCount> parameters {};
    bool lowPassOn = false;
    bool highPassOn = false;
    float minFrequency = 12.0f;
    uint64_t octaves = 11;
    float decibelRange = 24.0f;
    // Raised from any thread when a parameter changed; the timer redraws the response.
    std::atomic<bool> needsRepaint { false };
    std::unique_ptr<OnOffContainer> lowPassToggle;
    std::unique_ptr<juce::Label> lowPassReadout;
    std::unique_ptr<OnOffContainer> highPassToggle;
    std::unique_ptr<juce::Label> highPassReadout;
    bool dragging = false;
    bool lowPassSelected = false;
    juce::Point<int> lowPassHandle;
    juce::Point<int> highPassHandle;
    juce::Path curve;

private:
    // Cutoff and resonance of one filter, limited to what the pad draws; false without their
    // host parameters.
    bool drawnSettings (Slot cutoffSlot, float& cutoff, float& resonance) const;

    void rebuildCurve();
    // Sets both read-outs to their filters' current settings and states.
    void showSettings();
    void updateReadout (juce::Label& readout, Slot cutoffSlot, bool on);
    void updateHandlesFromHost();
    void takeFollowedValues();
    bool pressedOnToggle (const juce::MouseEvent& event) const;
    void dragStep (const juce::MouseEvent& event);

    DoubleFilterResponse response;
    DragGestures gestures;
    ParameterFollower follower { needsRepaint };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleFilterContainer)
};
