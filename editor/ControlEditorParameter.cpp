/*
 * Shows a control editor panel's parameter name in a centred white label across the top third,
 * keeping pointers to the target's host and kernel parameters.
 */
#include "ControlEditorParameter.h"

ControlEditorParameter::ControlEditorParameter (ControlEditorParameterDelegate* panelDelegate) : delegate (panelDelegate)
{
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    nameLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (nameLabel);
}

ControlEditorParameter::~ControlEditorParameter() = default;

void ControlEditorParameter::setUp (const ControlEditorTarget& target)
{
    // setUp only replaces these pointers and the label text, so a reused panel keeps nothing of
    // its previous target.
    hostParameter = target.hostParameter;
    parameter = target.entry.parameter;
    nameLabel.setText (target.entry.displayName, juce::dontSendNotification);
}

void ControlEditorParameter::resized()
{
    nameLabel.setBounds (0, 0, getWidth(), getHeight() / 3);
}
