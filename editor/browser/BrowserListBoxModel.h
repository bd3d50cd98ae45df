#pragma once

#include "BrowserListBoxItemDelegate.h"
#include "BrowserListBoxModelDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The model of one of the preset browser's lists (groups or presets) over entries of the preset
// store, which it never owns and never changes. It reports selections and clicks on stars to the
// browser.
class BrowserListBoxModel : public juce::ListBoxModel,
                            public BrowserListBoxItemDelegate
{
public:
    BrowserListBoxModel();
    ~BrowserListBoxModel() override;

    // The caller updates the list box afterwards.
    void setEntries (std::vector<PresetListEntry*> newEntries);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void favouriteClicked (Preset& preset, bool on) override;

    BrowserListBoxModelDelegate* delegate = nullptr;
    std::vector<PresetListEntry*> entries;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBoxModel)
};
