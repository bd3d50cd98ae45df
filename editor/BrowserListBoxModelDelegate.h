#pragma once

class BrowserListBoxModel;
struct PresetListEntry;

// What a list of the preset browser reports to the browser.
class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;

    // A row inside the list became selected (by a click, the keyboard or the browser itself).
    virtual void rowSelected (BrowserListBoxModel* model, PresetListEntry* entry, int row) = 0;

    // The favourite mark of a row's preset was switched.
    virtual void itemChanged (PresetListEntry* entry) = 0;
};
