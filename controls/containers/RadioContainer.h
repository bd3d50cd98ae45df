#pragma once

#include "controls/look/ButtonLookAndFeel.h"
#include "controls/binding/CustomToggleButton.h"
#include "controls/binding/ParameterFollower.h"
#include "controls/UIContainer.h"

#include <atomic>

// A group of toggle buttons, one per label, of which the one at the parameter's value is on.
class RadioContainer : public UIContainer,
                       public juce::Timer
{
public:
    RadioContainer (Parameter* parameter, std::string name, std::vector<std::string> labels);
    ~RadioContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void timerCallback() override;

    bool normalisedValues = false;
    std::vector<std::unique_ptr<CustomToggleButton>> buttons;
    ButtonLookAndFeel buttonLookAndFeel;
    HostParameter* hostParameter = nullptr;
    bool narrow = false;
    bool horizontal = false;
    // Raised (from any thread) when the parameter changed; the next tick switches its button on.
    std::atomic<bool> pendingUpdate { false };

private:
    void buttonClicked (CustomToggleButton& button, size_t index);

    // The button a parameter value stands for, or -1 for a value no button stands for (also NaN).
    int indexForValue (float value) const;

    ParameterFollower follower { pendingUpdate };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioContainer)
};
