#pragma once

#include "ButtonLookAndFeel.h"
#include "CustomToggleButton.h"
#include "HostParameter.h"
#include "UIContainer.h"

#include <atomic>

// A group of toggle buttons, one per label, of which the one at the parameter's value is on.
class RadioContainer : public UIContainer,
                       public juce::AudioProcessorValueTreeState::Listener,
                       public juce::Timer
{
public:
    RadioContainer (Parameter* parameter, std::string name, std::vector<std::string> labels);
    ~RadioContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void setColour (juce::Colour newColour) override;
    void setDimmed (bool shouldBeDimmed) override;

    // May run on any thread: only hands the index over to the timer.
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void timerCallback() override;

    bool normalisedValues = false;
    std::vector<std::unique_ptr<CustomToggleButton>> buttons;
    ButtonLookAndFeel buttonLookAndFeel;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    HostParameter* hostParameter = nullptr;
    bool narrow = false;
    bool horizontal = false;
    std::atomic<int> pendingIndex { 0 };
    std::atomic<bool> pendingUpdate { false };

private:
    void buttonClicked (CustomToggleButton& button, size_t index);
    void stopListening();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioContainer)
};
