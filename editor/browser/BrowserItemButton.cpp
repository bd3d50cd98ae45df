/*
 * Draws a browser row's icon. A preset gets a star, filled while it is a favourite; a group gets
 * the icon of its kind, and the all group gets none.
 */
#include "BrowserItemButton.h"

#include "controls/look/IconPaths.h"
#include "engine/presets/Preset.h"

BrowserItemButton::BrowserItemButton()
{
    setWantsKeyboardFocus (false);

    // The star shows the preset's mark as the list hands it over, never a state of its own.
    setClickingTogglesState (false);
}

BrowserItemButton::~BrowserItemButton() = default;

void BrowserItemButton::paint (juce::Graphics& g)
{
    // A button that has not been given an entry draws nothing.
    if (entry == nullptr)
        return;

    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    juce::Colour colour (0xffffffff);
    juce::Path path;
    bool filled = false;

    if (! entry->isGroup)
    {
        // Hovered or pressed, the star greys a little.
        if (getState() != buttonNormal)
            colour = colour.darker (0.2f);

        path = StarPath().createPath (W, H);
        // entry is a Preset when it is not a group and a PresetGroup otherwise; both casts rest on
        // that.
        filled = static_cast<const Preset*> (entry)->favourite;
    }
    else
    {
        switch (static_cast<const PresetGroup*> (entry)->kind)
        {
            case PresetGroupKind::user:
                path = UserPath().createPath (W, H);
                break;

            case PresetGroupKind::favourites:
                // The favourites icon is built here rather than from an icon path: a filled
                // five-pointed star centred in the square of side H at the left.
                path.addStar ({ H * 0.5f, H * 0.5f }, 5, H * 0.15f, H * 0.35f, 0.0f);
                filled = true;
                break;

            case PresetGroupKind::pack:
                path = PresetPackPath().createPath (W, H);
                break;

            case PresetGroupKind::all:
            default:
                break;
        }
    }

    g.setColour (colour);

    if (filled)
        g.fillPath (path);

    g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
