/*
 * Builds the flanger's parameter list from one table of definitions. Each row gives an identifier,
 * a row of the shared range table (or the meter marker), a default and, optionally, a function
 * that names the values. The constructor adds one parameter per row in table order, and the kernel
 * reads them by the FlangerParameter indices. valueNames rebuilds the range table to name one
 * parameter's values, and randomisation leaves the input gain out.
 */
#include "FlangerParameterList.h"

namespace
{
    template <size_t count>
    const char* nameIn (const char* const (&names)[count], int value)
    {
        // Values outside the table, including negative ones, give the empty name instead of
        // reading past the array; for example, polarity value 2 gives it.
        return value >= 0 && static_cast<size_t> (value) < count ? names[value] : "";
    }

    // The names of the flanger's choices: the editor labels its radio buttons with them and hosts
    // show and read them as the parameters' values. Preset files and host states keep the numbers.
    const char* inputFilterTypeName (int value)
    {
        // A name's position in its array is the value it stands for: 0 names the first entry.
        static const char* const names[] = { "lowshelf", "hipass" };
        return nameIn (names, value);
    }

    const char* lfoSyncModeName (int value)
    {
        static const char* const names[] = { "Beat", "Free" };
        return nameIn (names, value);
    }

    const char* lfoShapeName (int value)
    {
        static const char* const names[] = { "sin", "tri", "saw", "isaw", "sqr", "rand" };
        return nameIn (names, value);
    }

    const char* lfoBDestinationName (int value)
    {
        static const char* const names[] = { "Time", "Feedback", "Width" };
        return nameIn (names, value);
    }

    const char* polarityName (int value)
    {
        static const char* const names[] = { "+", "-" };
        return nameIn (names, value);
    }

    struct Definition
    {
        const char* id;
        // Indexes the table from buildParameterRangeTable, and several parameters share a row:
        // DryWet and both LFO depths use row 5.
        int rangeRow; // -1 for a meter
        float defaultValue;
        // Names the values where the shared range row names none.
        ParameterValueText valueText = nullptr;
    };

    constexpr int meter = -1;

    // Rows must stay in FlangerParameter order because addParameter appends them one after
    // another. The static_assert below checks only their count.
    const Definition definitions[] = {
        { "DryWet", 5, 100.0f },
        { "InputGain", 22, 0.0f },
        { "InputFilterFrequency", 20, 400.0f },
        { "InputFilterResonance", 18, 0.0f },
        { "InputFilterType", 1, 0.0f, inputFilterTypeName },
        { "DelayTime", 23, 2.75f },
        { "DelayFeedback", 24, 0.5f },
        { "LFOSyncModeA", 28, 0.0f, lfoSyncModeName },
        { "LFOFreeRateA", 25, 1.0f },
        { "LFOSyncRateA", 26, 4.0f },
        { "LFOOffsetA", 30, 0.0f },
        { "LFODepthA", 5, 50.0f },
        { "LFOAMeter", meter, 0.0f },
        { "LFOSyncModeB", 28, 0.0f, lfoSyncModeName },
        { "LFOFreeRateB", 25, 1.0f },
        { "LFOSyncRateB", 26, 4.0f },
        { "LFOOffsetB", 30, 0.0f },
        { "LFODepthB", 5, 0.0f },
        { "LFOBMeter", meter, 0.0f },
        { "EnvelopeAttack", 32, 20.0f },
        { "EnvelopeRelease", 33, 200.0f },
        { "EnvelopeAmount", 31, 0.0f },
        { "EnvelopeMeter", meter, 0.0f },
        { "LFOPhaseA", 29, 0.0f },
        { "LFOPhaseB", 29, 0.0f },
        { "Width", 35, 0.0f },
        { "LFOTypeA", 27, 0.0f, lfoShapeName },
        { "LFOTypeB", 27, 0.0f, lfoShapeName },
        { "LFOBDestination", 36, 0.0f, lfoBDestinationName },
        { "Polarity", 34, 0.0f, polarityName },
    };

    static_assert (sizeof (definitions) / sizeof (definitions[0]) == FlangerParameter::count);

    ParameterRange rangeOf (const std::vector<ParameterRange>& ranges, const Definition& definition)
    {
        // The range is copied, so the valueText set here applies to this parameter alone. Callers
        // pass only non-meter rows, whose rangeRow is a valid index.
        auto range = ranges[static_cast<size_t> (definition.rangeRow)];
        if (definition.valueText != nullptr)
            range.valueText = definition.valueText;
        return range;
    }
}

FlangerParameterList::FlangerParameterList()
{
    const auto ranges = buildParameterRangeTable();

    for (const auto& definition : definitions)
    {
        Parameter& parameter = addParameter();

        // A meter gets neither a range nor a default.
        if (definition.rangeRow == meter)
            parameter.setUpMeter (definition.id);
        else
            parameter.setUp (definition.id, rangeOf (ranges, definition), definition.defaultValue);
    }
}

std::vector<std::string> FlangerParameterList::valueNames (int index)
{
    // Indices outside the list, and meters, get an empty list.
    if (index < 0 || index >= FlangerParameter::count || definitions[index].rangeRow == meter)
        return {};

    // The range table is rebuilt on every call, which gives the same value text the constructor
    // used.
    const auto range = rangeOf (buildParameterRangeTable(), definitions[index]);
    return valueNamesOf (range.valueText, range.minimum, range.maximum);
}

std::vector<int64_t> FlangerParameterList::randomiseExcludedIndices() const
{
    return { FlangerParameter::inputGain };
}
