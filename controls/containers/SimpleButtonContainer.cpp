/*
 * Sets up a text button that fills the whole container, is drawn by the container's look-and-feel,
 * and passes each click on to the owner's listener.
 */
#include "SimpleButtonContainer.h"

#include "controls/ControlHelpers.h"

SimpleButtonContainer::SimpleButtonContainer (Parameter* controlParameter, std::string displayName)
    : UIContainer (controlParameter, displayName),
      button (std::make_unique<LeftButtonOnly<juce::TextButton>>())
{
    addAndMakeVisible (*button);
    button->setLookAndFeel (&lookAndFeel);

    // The button keeps the name's own case; only the (covered) title is upper case.
    button->setButtonText (toJuceString (displayName));
    // The click goes through the container's own buttonClicked; with no listener set it does
    // nothing.
    button->onClick = [this] { buttonClicked (button.get()); };
}

SimpleButtonContainer::~SimpleButtonContainer()
{
    button->setLookAndFeel (nullptr);
    button.reset();
}

void SimpleButtonContainer::resized()
{
    UIContainer::resized();
    button->setBounds (getLocalBounds());
}

// No parameter is bound: what the button does is left to the listener.
void SimpleButtonContainer::attach (juce::AudioProcessorValueTreeState&)
{
}

void SimpleButtonContainer::setColour (juce::Colour newColour)
{
    button->setColour (juce::TextButton::buttonColourId, newColour);
}

void SimpleButtonContainer::buttonClicked (juce::Button* clicked)
{
    if (buttonListener != nullptr)
        buttonListener->buttonClicked (clicked);
}
