/*
 * Builds the flanger's parameter list from a table of definitions, adding the parameters in table
 * order so that entry i of the table becomes parameter i of the list. Each entry is either a
 * meter, set up by its id alone, or a parameter whose range is a row of the shared range table,
 * with its default value. It also names the one parameter index excluded from randomising.
 */
#include "FlangerParameterList.h"

namespace
{
    struct Definition
    {
        const char* id;
        // The row in the table that buildParameterRangeTable returns; rows are shared, so "DryWet"
        // and both LFO depths all use row 5.
        int rangeRow; // -1 for a meter
        float defaultValue;
    };

    constexpr int meter = -1;

    const Definition definitions[] = {
        { "DryWet", 5, 100.0f },
        { "InputGain", 22, 0.0f },
        { "InputFilterFrequency", 20, 400.0f },
        { "InputFilterResonance", 18, 0.0f },
        { "InputFilterType", 1, 0.0f },
        { "DelayTime", 23, 2.75f },
        { "DelayFeedback", 24, 0.5f },
        { "LFOSyncModeA", 28, 0.0f },
        { "LFOFreeRateA", 25, 1.0f },
        { "LFOSyncRateA", 26, 4.0f },
        { "LFOOffsetA", 30, 0.0f },
        { "LFODepthA", 5, 50.0f },
        { "LFOAMeter", meter, 0.0f },
        { "LFOSyncModeB", 28, 0.0f },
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
        { "LFOTypeA", 27, 0.0f },
        { "LFOTypeB", 27, 0.0f },
        { "LFOBDestination", 36, 0.0f },
        { "Polarity", 34, 0.0f },
    };

    // Adding or removing a definition without changing FlangerParameter::count stops the build
    // here.
    static_assert (sizeof (definitions) / sizeof (definitions[0]) == FlangerParameter::count);
}

FlangerParameterList::FlangerParameterList()
{
    const auto ranges = buildParameterRangeTable();

    for (const auto& definition : definitions)
    {
        Parameter& parameter = addParameter();

        // A meter takes no range, and its defaultValue is never read.
        if (definition.rangeRow == meter)
            parameter.setUpMeter (definition.id);
        else
            parameter.setUp (definition.id, ranges[static_cast<size_t> (definition.rangeRow)], definition.defaultValue);
    }
}

std::vector<int64_t> FlangerParameterList::randomiseExcludedIndices() const
{
    // Input gain is the only index in the list.
    return { FlangerParameter::inputGain };
}
