#pragma once

#include "BrowserListBoxModelDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The model of one of the preset browser's lists (groups or presets) over entries of the preset
// store, which it never owns.
class BrowserListBoxModel : public juce::ListBoxModel
{
public:
    BrowserListBoxModel();
    ~BrowserListBoxModel() override;

    // The caller updates the list box afterwards.
    void setEntries (std::vector<PresetListEntry*> newEntries);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    BrowserListBoxModelDelegate* delegate = nullptr;
    std::vector<PresetListEntry*> entries;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBoxModel)
};
