#pragma once

#include "CategoriesSelectorDelegate.h"

#include "controls/binding/LeftButtonOnly.h"
#include "controls/look/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Toggle buttons, one per preset category a design names, and the lower-case names of those that
// are on. The preset browser filters by its own; the save-as dialog writes its selector's choice
// into a new preset.
class CategoriesSelector : public juce::Component
{
public:
    CategoriesSelector();
    ~CategoriesSelector() override;

    // Appends one button per name, showing it in upper case.
    void setCategories (const std::vector<juce::String>& names);

    // Switches on, without notification, every button one of these lower-case names stands for;
    // the selection becomes the list as given.
    void setSelection (const std::vector<juce::String>& names);

    // A button was switched (its click handler, after JUCE switched its state): its lower-case name
    // joins or leaves the selection, and the delegate hears the new selection.
    void toggleCategory (const juce::String& name, juce::Button& button);

    // One row of buttons sharing the width by their texts' lengths (proportional layout), or rows
    // of buttons a third of the width per 9.5 characters, each row centred.
    void resized() override;

    CategoriesSelectorDelegate* delegate = nullptr;
    std::vector<juce::String> selection;
    bool proportionalLayout = false;
    PresetButtonLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<LeftButtonOnly<juce::ToggleButton>>> buttons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoriesSelector)
};
