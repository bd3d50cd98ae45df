#pragma once

#include "editor/Editor.h"

// The flanger's window: the editor built from the flanger's design, plus what a design cannot
// say: display options of single controls, the filter pad's curve type (following the input
// filter type), the LFO B meter's bar count (following LFO B's destination) and which of each
// LFO's two rate knobs shows (following its sync mode).
class FlangerEditor : public Editor
{
public:
    // makerWebsite: the site the header asks for new versions and links to.
    explicit FlangerEditor (PluginProcessor& processor, const juce::String& makerWebsite = defaultMakerWebsite());
    ~FlangerEditor() override;

    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void timerCallback() override;

    bool lfoAModeChanged = false;
    bool lfoAFree = false;
    bool lfoBModeChanged = false;
    bool lfoBFree = false;
    bool destinationChanged = false;
    bool lfoBMeterStereo = false;

private:
    void showFilterType (float filterTypeValue);
    void showRateKnobs (int syncedRateIndex, int freeRateIndex, bool free);

    template <typename Control>
    Control* control (int parameterIndex) const
    {
        return dynamic_cast<Control*> (controlAt (parameterIndex));
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlangerEditor)
};
