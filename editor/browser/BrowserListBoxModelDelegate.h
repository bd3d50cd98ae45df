#pragma once

class BrowserListBoxModel;
struct Preset;
struct PresetListEntry;

// What a list of the preset browser reports to the browser.
class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;

    // A row inside the list became selected (by a click, the keyboard or the browser itself).
    virtual void rowSelected (BrowserListBoxModel* model, PresetListEntry* entry, int row) = 0;

    // A left click on a row's star: the preset is to be marked (on) or unmarked.
    virtual void favouriteClicked (Preset& preset, bool on) = 0;
};
