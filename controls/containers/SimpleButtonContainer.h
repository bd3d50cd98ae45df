#pragma once

#include "controls/look/ButtonLookAndFeel.h"
#include "controls/binding/LeftButtonOnly.h"
#include "controls/UIContainer.h"

// A plain push button labelled with the control's name, for actions the product's editor handles
// itself: it binds no parameter and forwards its clicks to the listener the owner registers.
class SimpleButtonContainer : public UIContainer,
                              public juce::Button::Listener
{
public:
    SimpleButtonContainer (Parameter* parameter, std::string name);
    ~SimpleButtonContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    // Colours the button; the container's own colour is not drawn.
    void setColour (juce::Colour newColour) override;

    void buttonClicked (juce::Button* clicked) override;

    // Receives the clicks; set by the owner, not owned.
    juce::Button::Listener* buttonListener = nullptr;
    std::unique_ptr<LeftButtonOnly<juce::TextButton>> button;
    ButtonLookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleButtonContainer)
};
