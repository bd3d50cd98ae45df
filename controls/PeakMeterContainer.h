#pragma once

#include "UIContainer.h"

#include <atomic>
#include <functional>

// Where a meter finds its kernel's buffer for a meter parameter (by the parameter's index): null
// while the kernel has none (before its first prepare).
using MeterBufferLookup = std::function<const std::atomic<float>* (int parameterIndex)>;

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
    // Looks the buffer up; the kernel has none before its first prepare, so the timer asks again.
    void lookUpBuffer();

    // How many floats the buffer holds: a second bar reads the second only when it exists.
    int valueCount() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakMeterContainer)
};
