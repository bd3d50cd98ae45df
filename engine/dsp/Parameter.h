#pragma once

#include "ParameterConverters.h"
#include "ParameterSmoother.h"
#include "ParameterUnit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A named choice of a parameter that stores its chosen entry by name in preset files.
struct ParameterChoice
{
    std::string name;
};

using ParameterChoiceList = std::vector<ParameterChoice>;

// Names the whole values of a parameter; the texts live as long as the program.
using ParameterValueText = const char* (*) (int value);

// The names of the whole values from minimum to maximum, in order of value; empty without a value text.
std::vector<std::string> valueNamesOf (ParameterValueText valueText, float minimum, float maximum);

// One row of the framework's shared range table: everything a parameter takes from its kind.
struct ParameterRange
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    int32_t unit = ParameterUnit::plain;
    int32_t flags = 0;
    float scale = 1.0f;
    std::vector<float> valueTable;
    const ParameterChoiceList* choices = nullptr;
    FromZeroToOne from0to1 = nullptr;
    ToZeroToOne to0to1 = nullptr;
    ParameterValueText valueText = nullptr;
};

// Builds the framework's range table: 37 rows shared by every product. A product's list builds it
// while it sets its parameters up and lets it go afterwards.
std::vector<ParameterRange> buildParameterRangeTable();

struct Parameter
{
    explicit Parameter (int32_t indexInList) : index (indexInList) {}

    void setUp (const std::string& stringId, const ParameterRange& range, float defaultValue);
    void setUpMeter (const std::string& stringId);

    bool isDiscrete() const noexcept { return (flags & ParameterFlags::discrete) != 0; }
    bool hasConverters() const noexcept { return from0to1 != nullptr && to0to1 != nullptr; }

    // Plain value <-> 0..1 position, through the converter pair when there is one.
    float toNormalised (float value) const;
    float fromNormalised (float position) const;

    int32_t index = 0;
    std::string id;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    int32_t unit = ParameterUnit::plain;
    int32_t flags = 0;
    float scale = 0.0f;
    float currentValue = 0.0f;
    std::vector<float> valueTable;
    std::unique_ptr<ParameterSmoother> smoother;
    const ParameterChoiceList* choices = nullptr;
    FromZeroToOne from0to1 = nullptr;
    ToZeroToOne to0to1 = nullptr;
    ParameterValueText valueText = nullptr;
    bool isMeter = false;
    int32_t meterValueCount = 2;
};
