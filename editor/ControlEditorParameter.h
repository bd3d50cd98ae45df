#pragma once

#include "ControlEditorParameterDelegate.h"
#include "ControlEditorTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One panel of the control editor: shows one parameter of the control that was right-clicked.
class ControlEditorParameter : public juce::Component
{
public:
    explicit ControlEditorParameter (ControlEditorParameterDelegate* delegate);
    ~ControlEditorParameter() override;

    void resized() override;

    // Shows this target; the panel is reused for every right click.
    void setUp (const ControlEditorTarget& target);

    ControlEditorParameterDelegate* delegate = nullptr;
    HostParameter* hostParameter = nullptr;
    Parameter* parameter = nullptr;
    juce::Label nameLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlEditorParameter)
};
