#pragma once

#include "PageSelectorDelegate.h"

#include "controls/look/ButtonLookAndFeel.h"
#include "controls/binding/LeftButtonOnly.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// A row of equally wide toggle buttons, one per page, of which the visible page's is on.
class PageSelector : public juce::Component
{
public:
    explicit PageSelector (PageSelectorDelegate* delegate);
    ~PageSelector() override;

    void resized() override;

    // One button per page name; the button at selected is on.
    void setPages (const std::vector<std::string>& names, int selected);

    PageSelectorDelegate* delegate = nullptr;
    std::vector<std::unique_ptr<LeftButtonOnly<juce::ToggleButton>>> buttons;
    ButtonLookAndFeel buttonLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSelector)
};
