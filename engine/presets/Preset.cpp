/*
 * Builds a preset's list of group names and keeps its favourite mark in step with that list. The
 * constructor puts "ALL" first, then the extra groups; setFavourite adds "FAVOURITES" to that same
 * list or removes it.
 */
#include "Preset.h"

#include <algorithm>

namespace
{
    const juce::String allGroupName ("ALL");
    const juce::String favouritesGroupName ("FAVOURITES");
}

Preset::Preset (const juce::String& presetName, const juce::ValueTree& presetState, PresetGroup* owningGroup, bool user,
                const std::vector<juce::String>& extraGroups, const std::vector<juce::String>& presetCategories)
    : PresetListEntry (presetName, false),
      group (owningGroup),
      state (presetState.createCopy()),
      isUser (user),
      categories (presetCategories)
{
    // Room for "FAVOURITES" too: a library holds thousands of presets.
    groups.reserve (extraGroups.size() + 2);
    groups.push_back (allGroupName);
    groups.insert (groups.end(), extraGroups.begin(), extraGroups.end());
}

void Preset::setFavourite (bool on)
{
    favourite = on;

    // Unmarking removes every "FAVOURITES" entry in the list, so none remains afterwards.
    if (on)
        groups.push_back (favouritesGroupName);
    else
        groups.erase (std::remove (groups.begin(), groups.end(), favouritesGroupName), groups.end());
}
