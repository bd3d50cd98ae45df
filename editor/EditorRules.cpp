// The design's rules: which controls are dimmed or hidden by which parameter values. The editor
// updates them on the message thread only, from the changes its timer hands over.

#include "Editor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The rules compare parameter values truncated toward zero; a value no int holds reads as 0.
    int32_t truncatedValue (float value)
    {
        // A NaN or infinite value, or one whose size reaches 2e9 (safely under the int32 limit of
        // about 2.147e9), reads as 0; so 1e10 gives 0, while 3.7 gives 3 and -2.9 gives -2.
        if (! std::isfinite (value) || std::abs (value) >= 2.0e9f)
            return 0;

        return static_cast<int32_t> (value);
    }
}

// Only records the value and marks the rule dirty: nothing on screen changes until applyRules
// runs. In each enable rule, only the first condition on this parameter takes the value.
void Editor::parameterChanged (const juce::String& parameterId, float newValue)
{
    const int32_t value = truncatedValue (newValue);

    for (auto& rule : enableRules)
    {
        for (auto& condition : rule->conditions)
        {
            if (condition.parameterId == parameterId)
            {
                condition.currentValue = value;
                rule->dirty = true;
                break;
            }
        }
    }

    for (auto& rule : visibilityRules)
    {
        if (rule->parameterId == parameterId)
        {
            rule->currentValue = value;
            rule->dirty = true;
            break;
        }
    }
}

void Editor::bindRules()
{
    for (auto& rule : enableRules)
    {
        for (auto& condition : rule->conditions)
            condition.currentValue = truncatedValue (currentPlainValue (condition.parameterId));

        // Every rule is marked dirty, so each is applied once, even where the value read matches
        // the one it already holds.
        rule->dirty = true;
    }

    for (auto& rule : visibilityRules)
    {
        rule->currentValue = truncatedValue (currentPlainValue (rule->parameterId));
        rule->dirty = true;
    }

    applyRules();
}

void Editor::applyRules()
{
    for (auto& rule : enableRules)
        if (rule->dirty)
            applyEnableRule (*rule);

    for (auto& rule : visibilityRules)
        if (rule->dirty)
            applyVisibilityRule (*rule);
}

// The rule holds only when every condition's current value is among its accepted values. An empty
// accepted list never holds, and a rule without conditions always holds. With accepted {1, 2} and
// a current value of 3, every target is dimmed.
void Editor::applyEnableRule (EnableRule& rule)
{
    bool holds = true;

    for (const auto& condition : rule.conditions)
    {
        const auto& accepted = condition.acceptedValues;
        if (std::find (accepted.begin(), accepted.end(), condition.currentValue) == accepted.end())
            holds = false;
    }

    // A target index without a control is skipped.
    for (const int target : rule.targets)
        if (auto* control = controlAt (target))
            control->setDimmed (! holds);

    rule.dirty = false;
}

void Editor::setControlVisible (int parameterIndex, bool shouldBeVisible)
{
    if (auto* control = controlAt (parameterIndex))
        control->setVisible (shouldBeVisible);
}

void Editor::applyVisibilityRule (VisibilityRule& rule)
{
    // Every group is hidden before the chosen one is shown, so a control listed in several groups
    // ends visible when the chosen group lists it.
    for (const auto& group : rule.groups)
        for (const int index : group)
            setControlVisible (index, false);

    // With 3 groups, a value of 1 shows the second group; a value of 3 or -1 leaves every group
    // hidden.
    if (rule.currentValue >= 0 && static_cast<size_t> (rule.currentValue) < rule.groups.size())
        for (const int index : rule.groups[static_cast<size_t> (rule.currentValue)])
            setControlVisible (index, true);

    rule.dirty = false;
}
