#pragma once

#include "engine/dsp/flanger/FlangerParameterList.h"

#include <string>
#include <vector>

// The kernel settings the benchmarks and the drivers start from. Each carries the parameter's
// index (for the kernel) and its ID (for the plug-in through the VST3 interface).
namespace KernelSettings
{
    struct Setting
    {
        int index;
        const char* id;
        float value;
    };

    // "4bars": the values the module's kernel receives from the preset its first prepare loads,
    // read from the module's own factory archive through the host parameters at build time. The
    // whole plug-in loads the same preset itself.
    inline const std::vector<Setting>& fourBars()
    {
        static const std::vector<Setting> settings {
#include "DefaultPresetSettings.inc"
        };
        return settings;
    }

    // What the worst case changes on top of "4bars", every parameter that moves the cost set to
    // its costliest value (measured under callgrind, parameter by parameter and in combinations):
    // both LFOs sines at full depth, synced at the fastest division and out of phase between the
    // channels, LFO B on the feedback, the envelope on, an input gain, a boosting shelf (a flat
    // shelf is left out) and the delay time whose sweep costs the most to read. The benchmarks
    // also set the filter frequency again every block, so it glides all the time.
    inline std::vector<Setting> worstChanges()
    {
        using namespace FlangerParameter;
        return { { lfoTypeA, "LFOTypeA", 0.0f }, { lfoTypeB, "LFOTypeB", 0.0f },
                 { lfoDepthA, "LFODepthA", 100.0f }, { lfoDepthB, "LFODepthB", 100.0f },
                 { lfoSyncModeA, "LFOSyncModeA", 0.0f }, { lfoSyncModeB, "LFOSyncModeB", 0.0f },
                 { lfoSyncRateA, "LFOSyncRateA", 17.0f }, { lfoSyncRateB, "LFOSyncRateB", 17.0f },
                 { lfoPhaseA, "LFOPhaseA", 90.0f }, { lfoPhaseB, "LFOPhaseB", -45.0f },
                 { lfoBDestination, "LFOBDestination", 1.0f }, { envelopeAmount, "EnvelopeAmount", 80.0f },
                 { inputGain, "InputGain", -6.0f }, { inputFilterType, "InputFilterType", 0.0f },
                 { inputFilterResonance, "InputFilterResonance", 12.0f }, { delayTime, "DelayTime", 7.0f },
                 { delayFeedback, "DelayFeedback", 0.97f } };
    }

    // "4bars", "worst", and two variants of the worst case for output comparisons of paths it leaves
    // out: "random" (both LFOs on random steps, LFO B free-running at 7 Hz on the delay time) and
    // "width" (LFO B on the width, LFO A a free saw, the high pass, inverted polarity). Any other
    // name gives the worst case.
    inline std::vector<Setting> named (const std::string& name)
    {
        using namespace FlangerParameter;
        auto settings = fourBars();
        if (name == "4bars")
            return settings;

        const auto worst = worstChanges();
        settings.insert (settings.end(), worst.begin(), worst.end());
        if (name == "random")
            settings.insert (settings.end(), { { lfoTypeA, "LFOTypeA", 5.0f }, { lfoTypeB, "LFOTypeB", 5.0f },
                                               { lfoSyncModeB, "LFOSyncModeB", 1.0f }, { lfoFreeRateB, "LFOFreeRateB", 7.0f },
                                               { lfoBDestination, "LFOBDestination", 0.0f } });
        if (name == "width")
            settings.insert (settings.end(), { { lfoBDestination, "LFOBDestination", 2.0f }, { lfoTypeB, "LFOTypeB", 1.0f },
                                               { lfoTypeA, "LFOTypeA", 2.0f }, { lfoSyncModeA, "LFOSyncModeA", 1.0f },
                                               { lfoFreeRateA, "LFOFreeRateA", 3.0f }, { inputFilterType, "InputFilterType", 1.0f },
                                               { polarity, "Polarity", 1.0f } });
        return settings;
    }

    // Whether a setting sets the filter frequency again every block.
    inline bool modulatesFilter (const std::string& name) { return name != "4bars"; }

    // The frequency the filter is set to at a block: it alternates, so it always glides.
    inline float filterFrequencyAt (long long block) { return (block % 2) == 0 ? 300.0f : 3000.0f; }
}
