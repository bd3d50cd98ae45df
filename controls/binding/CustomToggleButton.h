#pragma once

#include "LeftButtonOnly.h"

// The controls' toggle: the right button is left to the control editor.
using CustomToggleButton = LeftButtonOnly<juce::ToggleButton>;
