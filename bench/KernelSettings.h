#pragma once

#include "engine/flanger/FlangerParameterList.h"

#include <vector>

// The kernel settings the benchmarks and the driver start from.
namespace KernelSettings
{
    struct Setting
    {
        int index;
        float value;
    };

    // The settings of the preset loaded at the first start.
    inline const std::vector<Setting>& fourBars()
    {
        using namespace FlangerParameter;
        static const std::vector<Setting> settings {
            { delayFeedback, 0.85f }, { delayTime, 2.971107006072998f }, { dryWet, 81.27691650390625f },
            { envelopeAmount, 0.0f }, { envelopeAttack, 20.0f }, { envelopeRelease, 200.0f },
            { inputFilterFrequency, 400.00006103515625f }, { inputFilterResonance, 0.0f }, { inputFilterType, 0.0f },
            { inputGain, 0.0f }, { lfoBDestination, 0.0f }, { lfoDepthA, 53.281929016113281f }, { lfoDepthB, 0.0f },
            { lfoFreeRateA, 0.061414070427417755f }, { lfoFreeRateB, 0.99999988079071045f }, { lfoOffsetA, 0.0f },
            { lfoOffsetB, 0.0f }, { lfoPhaseA, 0.0f }, { lfoPhaseB, 0.0f }, { lfoSyncModeA, 0.0f }, { lfoSyncModeB, 0.0f },
            { lfoSyncRateA, 3.0f }, { lfoSyncRateB, 9.0f }, { lfoTypeA, 0.0f }, { lfoTypeB, 0.0f }, { polarity, 0.0f },
            { width, 0.31666672229766846f }
        };
        return settings;
    }
}
