#pragma once

#include "ControlEditorParameterDelegate.h"
#include "ControlEditorTarget.h"

#include "controls/binding/LeftButtonOnly.h"
#include "controls/look/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One panel of the control editor: one parameter's name, its value as text to edit, its unit, "OK"
// and "Set to default value". A parameter whose values are named is shown and typed by those
// names (or its number); any other value is typed as a number, bare or in a unit the panel shows;
// rates without the Hz flag are shown and typed as periods in ms; an entry with a range of its own
// is shown and typed in that range and its own unit. Escape closes the panel without applying
// anything.
class ControlEditorParameter : public juce::Component
{
public:
    explicit ControlEditorParameter (ControlEditorParameterDelegate* delegate);
    ~ControlEditorParameter() override;

    void resized() override;

    // Shows this target; the panel is reused for every right click.
    void setUp (const ControlEditorTarget& target);

    // Sets the parameter from the value box's text ("OK" and Return) and closes the panel; text
    // that gives no value leaves both as they are.
    void applyText();

    // Sets the parameter to its default ("Set to default value").
    void setToDefault();

    // The unit a parameter's value is shown in, by its unit code and flags.
    static juce::String unitText (const Parameter& parameter);

    ControlEditorParameterDelegate* delegate = nullptr;
    HostParameter* hostParameter = nullptr;
    Parameter* parameter = nullptr;
    bool useCustomRange = false;
    float customDefault = 0.0f;
    juce::String customUnitText;
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    ControlEditorEntry::ToProportion toProportion = nullptr;
    ControlEditorEntry::FromProportion fromProportion = nullptr;

    juce::Label nameLabel;
    juce::TextEditor valueBox;
    juce::Label unitLabel;
    LeftButtonOnly<juce::TextButton> okButton { "OK" };
    LeftButtonOnly<juce::TextButton> defaultButton { "Set to default value" };
    PresetButtonLookAndFeel lookAndFeel;

private:
    // A choice (an integer parameter or a switch with named values) is shown by its value's name.
    bool showsNames() const;

    // A rate without the Hz flag is shown as its period in ms.
    bool showsPeriod() const;

    // The plain value the value box's text gives, or false when it gives none.
    bool readText (float& value) const;

    // Assigns a plain value as one edit; a value that is not a finite number never gets through.
    void assign (float plainValue);

    void finish();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlEditorParameter)
};
