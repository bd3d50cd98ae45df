#pragma once

#include "MeterBuffer.h"
#include "controls/UIContainer.h"

#include <atomic>

// One or two bars showing a meter parameter's values, read from the kernel's meter buffer.
class PeakMeterContainer : public UIContainer,
                           public juce::Timer
{
public:
    PeakMeterContainer (Parameter* parameter, std::string name);
    ~PeakMeterContainer() override;

    void paint (juce::Graphics& g) override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void timerCallback() override;

    bool stereo = false;
    bool narrow = true;
    bool bipolar = false;
    bool decibels = true;
    bool inverted = false;
    bool horizontal = false;
    // Given by whoever builds the meter, before it is attached.
    MeterBufferLookup meterLookup;
    const std::atomic<float>* meterBuffer = nullptr;
    float lastValues[2] { -1.0f, -1.0f };
    bool lastStereo = false;
    bool pulsing = false;
    int tickCount = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakMeterContainer)
};
