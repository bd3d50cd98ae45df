#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded Oswald weights.
enum class OswaldWeight
{
    light,
    regular,
    bold
};

// A new font of the embedded typeface of this weight. Every place that draws with an Oswald font
// keeps its own function-local static made with this, and draws with a copy whose height it sets.
juce::Font createOswaldFont (OswaldWeight weight);

// The shared Regular font (text buttons); callers copy it and set the height.
const juce::Font& oswaldRegularFont();

// A copy of the shared Light font at 0.055 times the height of the first window on the desktop
// (the editor's window in a plug-in), or at its stored height when no window is open.
juce::Font valueTextFont();
