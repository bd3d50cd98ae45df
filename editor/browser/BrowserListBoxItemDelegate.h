#pragma once

struct Preset;

// What a row of a browser list asks of its model.
class BrowserListBoxItemDelegate
{
public:
    virtual ~BrowserListBoxItemDelegate() = default;

    // A left click on the row's star: the preset is to be marked (on) or unmarked. The row
    // changes no mark itself; the store does, under its lock.
    virtual void favouriteClicked (Preset& preset, bool on) = 0;
};
