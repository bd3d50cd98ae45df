#pragma once

#include "XYControlContainer.h"

// The input filter's pad: X is a frequency on a note-domain axis, Y the resonance in dB; it draws
// the magnitude response of the filter those values give.
class FilterContainer : public XYControlContainer
{
public:
    FilterContainer (Parameter* xParameter, Parameter* yParameter, std::string name);
    ~FilterContainer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds) override;

    // Written by the product editor from any thread; needsRepaint makes the pad redraw it.
    std::atomic<int> filterType { 0 };
    float minFrequency = 12.0f;
    uint64_t octaves = 11;
    float decibelRange = 24.0f;
    std::unique_ptr<juce::Label> readout;
    juce::Path curve;

private:
    void followedValuesTaken() override;

    // The frequency and resonance the pad draws, limited to its axes; false without both host
    // parameters.
    bool drawnSettings (float& frequency, float& resonance) const;

    // Sets the read-out to the current frequency and resonance.
    void showSettings();
    void rebuildCurve();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterContainer)
};
