#pragma once

struct PresetListEntry;

// What a row of a browser list reports to its model: its preset's favourite mark was switched.
class BrowserListBoxItemDelegate
{
public:
    virtual ~BrowserListBoxItemDelegate() = default;

    virtual void itemChanged (PresetListEntry* entry) = 0;
};
