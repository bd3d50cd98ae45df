#pragma once

#include "controls/binding/LeftButtonOnly.h"

// A triangular arrow with a soft shadow that moves a pixel while pressed. The direction is in
// turns: 0 points right, 0.5 left.
class CustomArrowButton : public LeftButtonOnly<juce::ArrowButton>
{
public:
    CustomArrowButton (const juce::String& name, float direction, juce::Colour initialColour);
    ~CustomArrowButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour arrowColour;
    juce::Path arrowPath;
};
