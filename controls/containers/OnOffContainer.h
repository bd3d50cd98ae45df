/*
 * Declares a container holding one toggle button and the look-and-feel that draws it.
 */
#pragma once

#include "controls/look/ButtonLookAndFeel.h"
#include "controls/binding/CustomToggleButton.h"
#include "controls/UIContainer.h"

// A single toggle bound to a switch parameter.
class OnOffContainer : public UIContainer
{
public:
    OnOffContainer (Parameter* parameter, std::string name, std::vector<std::string> labels);
    ~OnOffContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;

    std::unique_ptr<CustomToggleButton> button;
    // Declared after the button, so it is destroyed first; the destructor detaches it from the
    // button beforehand.
    ButtonLookAndFeel buttonLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffContainer)
};
