#pragma once

#include "BrowserItemButton.h"
#include "BrowserListBoxItemDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One row of a browser list: the icon button and the entry's name. Clicks beside the icon go
// through to the list's row, so they select it; a click on a preset's star marks the preset
// without selecting the row.
class BrowserListBoxItem : public juce::Component
{
public:
    explicit BrowserListBoxItem (BrowserListBoxItemDelegate* delegate);
    ~BrowserListBoxItem() override;

    // The row's entry (null for a row outside the list): a group's icon is inert, a preset's star
    // shows its favourite mark.
    void setEntry (PresetListEntry* newEntry);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The star's click handler: marks or unmarks this row's preset as the star now shows, then
    // reports it.
    void favouriteClicked();

    BrowserListBoxItemDelegate* const delegate;
    PresetListEntry* entry = nullptr;
    BrowserItemButton iconButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBoxItem)
};
