#pragma once

#include "controls/look/ComboBoxLookAndFeel.h"
#include "controls/look/CustomArrowButton.h"
#include "controls/binding/ParameterFollower.h"
#include "controls/UIContainer.h"

#include <atomic>
#include <memory>

// A choice parameter shown as its current item's name between a "previous" and a "next" arrow; a
// click on the name opens a menu of all items. The parameter's plain value is the item's index.
// Changes are shown when the owner calls applyPendingUpdate on the message thread.
class DropdownListContainer : public UIContainer
{
public:
    // Each label becomes an item, with a blank before each capital but the first ("DryWet" reads
    // "Dry Wet").
    DropdownListContainer (Parameter* parameter, std::string name, const std::vector<std::string>& labels);
    ~DropdownListContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void setColour (juce::Colour newColour) override;
    void setDimmed (bool shouldBeDimmed) override;
    void applyPendingUpdate() override;

    // The item index the parameter last reported (the arrows step from it), rounded half away
    // from zero.
    int currentIndex() const;

    ComboBoxLookAndFeel lookAndFeel;
    juce::AudioProcessorValueTreeState* valueTree = nullptr;
    HostParameter* hostParameter = nullptr;
    juce::StringArray items;
    // Raised from any thread when the parameter changed; applyPendingUpdate shows the new item.
    std::atomic<bool> pendingUpdate { false };
    std::unique_ptr<juce::Label> itemLabel;
    std::unique_ptr<juce::ComboBox> comboBox;
    std::unique_ptr<CustomArrowButton> previousButton;
    std::unique_ptr<CustomArrowButton> nextButton;

private:
    void applyColours();
    void choose (int index);
    void comboBoxChanged();

    ParameterFollower follower { pendingUpdate };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownListContainer)
};
