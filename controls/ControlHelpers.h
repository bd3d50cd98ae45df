#pragma once

#include "controls/binding/HostParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class UIContainer;

// Small shared steps of the composite and library controls.

// A UTF-8 standard string as a JUCE string.
juce::String toJuceString (const std::string& text);

// The current plain value of a host parameter.
float plainValueOf (const HostParameter& parameter);

// Makes a container a part of a composite: no title, no title height, laid out again.
void embedWithoutTitle (UIContainer& part);

// A float truncated toward zero to an int, with NaN as 0 and values beyond the int range held at
// its ends: a plain cast of such values is undefined.
int toIntTruncated (float value) noexcept;

// The same for the nearest integer, halves away from zero.
int toIntRounded (float value) noexcept;
