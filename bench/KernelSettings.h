#pragma once

#include "engine/flanger/FlangerParameterList.h"

#include <string>
#include <vector>

// The kernel settings the benchmarks and the driver start from. Each carries the parameter's
// index (for the kernel) and its ID (for the plug-in through the VST3 interface).
namespace KernelSettings
{
    struct Setting
    {
        int index;
        const char* id;
        float value;
    };

    // The settings of the preset loaded at the first start.
    inline const std::vector<Setting>& fourBars()
    {
        using namespace FlangerParameter;
        static const std::vector<Setting> settings {
            { delayFeedback, "DelayFeedback", 0.85f }, { delayTime, "DelayTime", 2.971107006072998f },
            { dryWet, "DryWet", 81.27691650390625f }, { envelopeAmount, "EnvelopeAmount", 0.0f },
            { envelopeAttack, "EnvelopeAttack", 20.0f }, { envelopeRelease, "EnvelopeRelease", 200.0f },
            { inputFilterFrequency, "InputFilterFrequency", 400.00006103515625f },
            { inputFilterResonance, "InputFilterResonance", 0.0f }, { inputFilterType, "InputFilterType", 0.0f },
            { inputGain, "InputGain", 0.0f }, { lfoBDestination, "LFOBDestination", 0.0f },
            { lfoDepthA, "LFODepthA", 53.281929016113281f }, { lfoDepthB, "LFODepthB", 0.0f },
            { lfoFreeRateA, "LFOFreeRateA", 0.061414070427417755f }, { lfoFreeRateB, "LFOFreeRateB", 0.99999988079071045f },
            { lfoOffsetA, "LFOOffsetA", 0.0f }, { lfoOffsetB, "LFOOffsetB", 0.0f }, { lfoPhaseA, "LFOPhaseA", 0.0f },
            { lfoPhaseB, "LFOPhaseB", 0.0f }, { lfoSyncModeA, "LFOSyncModeA", 0.0f }, { lfoSyncModeB, "LFOSyncModeB", 0.0f },
            { lfoSyncRateA, "LFOSyncRateA", 3.0f }, { lfoSyncRateB, "LFOSyncRateB", 9.0f }, { lfoTypeA, "LFOTypeA", 0.0f },
            { lfoTypeB, "LFOTypeB", 0.0f }, { polarity, "Polarity", 0.0f }, { width, "Width", 0.31666672229766846f }
        };
        return settings;
    }

    // What the worst case and its two variants change on top of "4bars": both LFOs on random steps
    // (B free-running at 7 Hz), the envelope on and high feedback. The benchmarks also set the
    // filter frequency again every block, so it glides all the time.
    inline std::vector<Setting> worstChanges()
    {
        using namespace FlangerParameter;
        return { { lfoTypeA, "LFOTypeA", 5.0f }, { lfoTypeB, "LFOTypeB", 5.0f }, { lfoDepthB, "LFODepthB", 80.0f },
                 { lfoPhaseA, "LFOPhaseA", 90.0f }, { lfoPhaseB, "LFOPhaseB", -45.0f }, { lfoSyncModeB, "LFOSyncModeB", 1.0f },
                 { lfoFreeRateB, "LFOFreeRateB", 7.0f }, { envelopeAmount, "EnvelopeAmount", 80.0f },
                 { delayFeedback, "DelayFeedback", 0.97f } };
    }

    // "4bars", "worst", and the worst case with LFO B aimed at the feedback ("feedback") or at the
    // width ("width"); any other name gives the worst case.
    inline std::vector<Setting> named (const std::string& name)
    {
        using namespace FlangerParameter;
        auto settings = fourBars();
        if (name == "4bars")
            return settings;

        const auto worst = worstChanges();
        settings.insert (settings.end(), worst.begin(), worst.end());
        if (name == "feedback")
            settings.insert (settings.end(), { { lfoBDestination, "LFOBDestination", 1.0f }, { lfoTypeB, "LFOTypeB", 0.0f },
                                               { inputFilterType, "InputFilterType", 1.0f }, { inputGain, "InputGain", -3.0f },
                                               { polarity, "Polarity", 1.0f } });
        if (name == "width")
            settings.insert (settings.end(), { { lfoBDestination, "LFOBDestination", 2.0f }, { lfoTypeB, "LFOTypeB", 1.0f },
                                               { lfoTypeA, "LFOTypeA", 2.0f }, { lfoSyncModeA, "LFOSyncModeA", 1.0f },
                                               { lfoFreeRateA, "LFOFreeRateA", 3.0f } });
        return settings;
    }

    // Whether a setting sets the filter frequency again every block.
    inline bool modulatesFilter (const std::string& name) { return name != "4bars"; }

    // The frequency the filter is set to at a block: it alternates, so it always glides.
    inline float filterFrequencyAt (long long block) { return (block % 2) == 0 ? 300.0f : 3000.0f; }
}
