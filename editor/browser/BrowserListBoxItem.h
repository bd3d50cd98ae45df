#pragma once

#include "BrowserItemButton.h"
#include "BrowserListBoxItemDelegate.h"

#include "controls/binding/LeftButtonOnly.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A component laid over a list's row that hands the mouse gestures on its own area on to that row
// (its parent), which selects itself as it does for a click on it.
class RowClickRelay : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent& event) override { relay (event, &juce::Component::mouseDown); }
    void mouseDrag (const juce::MouseEvent& event) override { relay (event, &juce::Component::mouseDrag); }
    void mouseUp (const juce::MouseEvent& event) override { relay (event, &juce::Component::mouseUp); }
    void mouseDoubleClick (const juce::MouseEvent& event) override { relay (event, &juce::Component::mouseDoubleClick); }

private:
    void relay (const juce::MouseEvent& event, void (juce::Component::*handler) (const juce::MouseEvent&))
    {
        if (auto* row = getParentComponent())
            (row->*handler) (event.getEventRelativeTo (row));
    }
};

// One row of a browser list: the icon button and the entry's name. A left click beside the icon
// goes on to the list's row, so it selects the row; a left click on a preset's star asks for the
// preset to be marked or unmarked, without selecting the row. The other buttons do neither
// (JUCE's rows select on any).
class BrowserListBoxItem : public LeftButtonOnly<RowClickRelay>
{
public:
    explicit BrowserListBoxItem (BrowserListBoxItemDelegate* delegate);
    ~BrowserListBoxItem() override;

    // The row's entry (null for a row outside the list): a group's icon is inert, a preset's star
    // shows its favourite mark.
    void setEntry (PresetListEntry* newEntry);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The star's click handler: asks the delegate to switch this row's preset's mark.
    void favouriteClicked();

    BrowserListBoxItemDelegate* const delegate;
    PresetListEntry* entry = nullptr;
    BrowserItemButton iconButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBoxItem)
};
