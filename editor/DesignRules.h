#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Rules by which a design dims or hides controls from parameter values. The editor owns the
// records it is handed and updates them on the message thread only.

// One parameter condition of an enable rule: it holds while the parameter's value, truncated
// toward zero, is one of the accepted values.
struct RuleCondition
{
    juce::String parameterId;
    std::vector<int32_t> acceptedValues;
    int32_t currentValue = 0;
};

// Dims its targets' controls while any of its conditions does not hold.
struct EnableRule
{
    std::vector<RuleCondition> conditions;
    std::vector<int32_t> targets;
    bool dirty = false;
};

// Shows the group of controls whose position equals the parameter's value and hides the others.
struct VisibilityRule
{
    juce::String parameterId;
    std::vector<std::vector<int32_t>> groups;
    bool dirty = false;
    int32_t currentValue = 0;
};
