#pragma once

#include <juce_core/juce_core.h>

struct Parameter;

// One parameter offered to the control editor panel: its name and, optionally, a range, unit and
// default of the control's own that replace the parameter's.
struct ControlEditorEntry
{
    using ToProportion = float (*) (float rangeStart, float rangeEnd, float value);
    using FromProportion = float (*) (float rangeStart, float rangeEnd, float proportion);

    ControlEditorEntry (const juce::String& name, Parameter* editedParameter)
        : displayName (name), parameter (editedParameter)
    {
    }

    juce::String displayName;
    Parameter* parameter = nullptr;
    bool useCustomRange = false;
    float customDefault = 0.0f;
    juce::String unitText;
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    ToProportion toProportion = nullptr;     // null: linear
    FromProportion fromProportion = nullptr; // null: linear
};
