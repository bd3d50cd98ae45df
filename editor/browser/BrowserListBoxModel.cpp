#include "BrowserListBoxModel.h"

#include "BrowserListBoxItem.h"

#include "engine/presets/Preset.h"

BrowserListBoxModel::BrowserListBoxModel() = default;

BrowserListBoxModel::~BrowserListBoxModel() = default;

void BrowserListBoxModel::setEntries (std::vector<PresetListEntry*> newEntries)
{
    entries = std::move (newEntries);
}

int BrowserListBoxModel::getNumRows()
{
    return static_cast<int> (entries.size());
}

void BrowserListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;

    g.setColour (selected ? juce::Colour (0xff00b8f8) : juce::Colour (row % 2 != 0 ? 0xff2d2d2d : 0xff252525));
    g.fillRect (1, 1, width - 2, height - 2);
}

juce::Component* BrowserListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<BrowserListBoxItem*> (existing);
    if (item == nullptr)
    {
        // JUCE hands back only what this model made; anything else is ours to delete.
        delete existing;
        item = new BrowserListBoxItem (this);
    }

    // A row past the list keeps no entry: the store may already have deleted it.
    item->setEntry (row >= 0 && row < getNumRows() ? entries[static_cast<size_t> (row)] : nullptr);
    return item;
}

void BrowserListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // JUCE reports -1 once the selection was cleared; that, like any row outside the list, is
    // no choice.
    if (delegate == nullptr || lastRowSelected < 0 || lastRowSelected >= getNumRows())
        return;

    delegate->rowSelected (this, entries[static_cast<size_t> (lastRowSelected)], lastRowSelected);
}

void BrowserListBoxModel::favouriteClicked (Preset& preset, bool on)
{
    if (delegate != nullptr)
        delegate->favouriteClicked (preset, on);
}
