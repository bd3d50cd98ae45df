/*
 * Wraps one toggle button under the title, drawn with the container's colour and dimming and bound
 * to its host parameter on attach.
 */
#include "OnOffContainer.h"

OnOffContainer::OnOffContainer (Parameter* controlParameter, std::string displayName, std::vector<std::string> labels)
    : UIContainer (controlParameter, std::move (displayName)),
      button (std::make_unique<CustomToggleButton>())
{
    addAndMakeVisible (*button);

    // Labels are used only as an exact pair, first for on and second for off; any other count
    // keeps the look-and-feel's own texts.
    if (labels.size() == 2)
    {
        buttonLookAndFeel.onText = juce::String::fromUTF8 (labels[0].data(), static_cast<int> (labels[0].size()));
        buttonLookAndFeel.offText = juce::String::fromUTF8 (labels[1].data(), static_cast<int> (labels[1].size()));
    }

    followColourAndDimming (buttonLookAndFeel);
    button->setLookAndFeel (&buttonLookAndFeel);
}

OnOffContainer::~OnOffContainer()
{
    button->setLookAndFeel (nullptr);
    // The attachment is dropped before the button, so it is never left holding a destroyed button.
    attachment.reset();
    button.reset();
}

void OnOffContainer::resized()
{
    UIContainer::resized();
    button->setBounds (0, titleHeight, getWidth(), juce::jmax (0, getHeight() - titleHeight));
}

void OnOffContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    attachToHostParameter<juce::ButtonParameterAttachment> (tree, *button);
}
