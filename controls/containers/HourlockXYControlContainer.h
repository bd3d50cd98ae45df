#pragma once

#include "controls/binding/ParameterFollower.h"
#include "XYControlContainer.h"

#include <memory>
#include <optional>

// An XY pad that also drives a momentary parameter: 1 while the pad is held, 0 after the release.
// While held it shows a time read-out (50 to 2000 ms from Y) and a small decay curve bent by X; a
// ring icon in the control colour fills the middle of the pad.
class HourlockXYControlContainer : public XYControlContainer
{
public:
    HourlockXYControlContainer (Parameter* xParameter, Parameter* yParameter, Parameter* momentaryParameter, std::string name);
    ~HourlockXYControlContainer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void timerCallback() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // The ring icon's outline in its 100 x 100 design box (y down).
    static juce::Path ringIcon();

    // The decay curve's exponent for a pad X position: 1 at the centre.
    static float decayExponent (float positionX);

    std::unique_ptr<ParameterBounds> momentaryBounds;
    HostParameter* momentaryHost = nullptr;
    std::unique_ptr<juce::Label> readout;
    juce::Path iconPath;
    float boxHeight = 0.0f;
    float boxWidth = 0.0f;
    float boxMargin = 0.0f;

private:
    void followedValuesTaken() override;

    // Returns the momentary parameter to 0 and ends its gesture, if a press holds it.
    void releaseMomentary();

    // Sets the read-out to the time of the displayed Y while the momentary parameter is not 0.
    void showTime();

    std::optional<HostEditGesture> momentaryGesture;
    ParameterFollower momentaryFollower { needsRepaint };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HourlockXYControlContainer)
};
