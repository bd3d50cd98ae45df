#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct Parameter;

// Base of the controls' look-and-feels: what the owning control keeps in step with its own state.
class CommonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    int textHeight = 28;
    juce::Colour colour { 0xff00b8f8 };
    Parameter* parameter = nullptr;
    bool dimmed = false;
};
