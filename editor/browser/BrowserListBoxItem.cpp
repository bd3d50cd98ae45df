/*
 * Shows one browser row and turns a click on its star into a favourite request to the delegate.
 * setEntry copies the entry's mark into the icon button without a notification, so the button
 * raises no change by itself. The delegate decides the mark, and the next setEntry shows it.
 */
#include "BrowserListBoxItem.h"

#include "controls/look/Fonts.h"

#include "engine/presets/Preset.h"

BrowserListBoxItem::BrowserListBoxItem (BrowserListBoxItemDelegate* itemDelegate) : delegate (itemDelegate)
{
    iconButton.onClick = [this] { favouriteClicked(); };
    addAndMakeVisible (iconButton);
}

BrowserListBoxItem::~BrowserListBoxItem() = default;

void BrowserListBoxItem::setEntry (PresetListEntry* newEntry)
{
    // The list refreshes every row it shows on each update; a row whose entry and mark stand as
    // they were has nothing new to draw.
    const bool entryChanged = newEntry != entry;
    const bool wasMarked = iconButton.getToggleState();

    entry = newEntry;
    iconButton.entry = newEntry;

    if (newEntry != nullptr)
    {
        // A group's icon is disabled, so clicks on it do nothing; its toggle state is left as it
        // was.
        iconButton.setEnabled (! newEntry->isGroup);

        if (! newEntry->isGroup)
            iconButton.setToggleState (static_cast<Preset*> (newEntry)->favourite, juce::dontSendNotification);
    }

    if (entryChanged || iconButton.getToggleState() != wasMarked)
        repaint();
}

void BrowserListBoxItem::resized()
{
    // The icon is a square one pixel inside the row's height, and paint starts the name 6 pixels
    // to the right of it.
    const int side = getHeight() - 2;
    iconButton.setBounds (1, 1, side, side);
}

void BrowserListBoxItem::paint (juce::Graphics& g)
{
    if (entry == nullptr)
        return;

    const int W = getWidth();
    const int H = getHeight();
    const int side = H - 2;

    static const juce::Font nameFont = createOswaldFont (OswaldWeight::light);
    auto font = nameFont;
    font.setHeight (static_cast<float> (H) * 0.75f);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (font);
    g.drawText (entry->name, side + 6, 1, W - 6 - side, side, juce::Justification::left, true);
}

void BrowserListBoxItem::favouriteClicked()
{
    if (entry == nullptr || entry->isGroup || delegate == nullptr)
        return;

    auto& preset = *static_cast<Preset*> (entry);
    // The request is for the opposite of the mark the preset holds now; the preset itself is not
    // changed here.
    delegate->favouriteClicked (preset, ! preset.favourite);
}
