#pragma once

#include "engine/dsp/ParameterList.h"

// Indices of the flanger's parameters; the order is the host's, the editor's and the kernel's.
namespace FlangerParameter
{
    enum Index : int
    {
        dryWet = 0,
        inputGain = 1,
        inputFilterFrequency = 2,
        inputFilterResonance = 3,
        inputFilterType = 4,
        delayTime = 5,
        delayFeedback = 6,
        lfoSyncModeA = 7,
        lfoFreeRateA = 8,
        lfoSyncRateA = 9,
        lfoOffsetA = 10,
        lfoDepthA = 11,
        lfoAMeter = 12,
        lfoSyncModeB = 13,
        lfoFreeRateB = 14,
        lfoSyncRateB = 15,
        lfoOffsetB = 16,
        lfoDepthB = 17,
        lfoBMeter = 18,
        envelopeAttack = 19,
        envelopeRelease = 20,
        envelopeAmount = 21,
        envelopeMeter = 22,
        lfoPhaseA = 23,
        lfoPhaseB = 24,
        width = 25,
        lfoTypeA = 26,
        lfoTypeB = 27,
        lfoBDestination = 28,
        polarity = 29,
        count = 30
    };
}

class FlangerParameterList : public ParameterList
{
public:
    FlangerParameterList();

    // The dice leaves the input gain alone.
    std::vector<int64_t> randomiseExcludedIndices() const override;

    // The names of a parameter's values in order of value, as its value text gives them (the
    // editor's radio buttons are labelled with them); empty for a parameter without named values.
    static std::vector<std::string> valueNames (int index);
};
