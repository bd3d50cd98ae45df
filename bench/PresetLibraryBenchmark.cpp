// What a large user preset library costs a DAW: instances created one after another in one
// process through the VST3 interface, with an empty user preset folder and with one of 2,000
// presets, side by side in one run. Per condition: the first instance's time, each further
// instance's time and the heap each further instance adds; and the library's figure over the
// empty folder's. Two hosts create them: JUCE's VST3 hosting in our test host (driver 0), as most
// DAWs wrap a plug-in, and the lean VST3 driver (driver 1), which calls the module's factory and
// nothing else, so that the module's own share stands alone.

#include "PresetLibrarySupport.h"

#include "HostedPlugin.h"
#include "LeanVst3Plugin.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr int libraryPresets = 2000;

    struct Round
    {
        double firstMs = 0.0;
        double furtherMs = 0.0;
        double furtherBytes = 0.0;
        bool loaded = false;
    };

    // One instance of the module, created and activated by one of the two hosts.
    std::shared_ptr<void> createInstance (bool lean)
    {
        juce::String error;
        if (lean)
            return LeanVst3Plugin::load (juce::File (KOVRIN_FLANGER_VST3), LeanVst3Plugin::Setup(), error);

        HostedPlugin::Setup setup;
        setup.sampleRate = 48000.0;
        return HostedPlugin::load (juce::File (KOVRIN_FLANGER_VST3), setup, error);
    }

    Round createInstances (int presetCount, int instanceCount, bool lean)
    {
        const PresetLibraryHome home (presetCount);
        std::vector<std::shared_ptr<void>> instances;
        Round round;

        auto start = juce::Time::getMillisecondCounterHiRes();
        instances.push_back (createInstance (lean));
        round.firstMs = millisecondsSince (start);
        if (instances.back() == nullptr)
            return round;

        const auto heapBefore = heapBytesInUse();
        start = juce::Time::getMillisecondCounterHiRes();
        for (int i = 1; i < instanceCount; ++i)
        {
            instances.push_back (createInstance (lean));
            if (instances.back() == nullptr)
                return round;
        }

        const double further = std::max (1, instanceCount - 1);
        round.furtherMs = millisecondsSince (start) / further;
        round.furtherBytes = (heapBytesInUse() - heapBefore) / further;
        round.loaded = true;

        // Released last first, as a DAW closing a project.
        while (! instances.empty())
            instances.pop_back();

        return round;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    void instancesWithUserPresetLibrary (benchmark::State& state)
    {
        const bool lean = state.range (0) != 0;
        const int instanceCount = static_cast<int> (state.range (1));
        std::vector<double> emptyFirst, emptyFurther, emptyBytes, libraryFirst, libraryFurther, libraryBytes;

        for (auto _ : state)
        {
            // Alternated, so drift of the machine falls on both alike.
            const auto empty = createInstances (0, instanceCount, lean);
            const auto library = createInstances (libraryPresets, instanceCount, lean);
            if (! empty.loaded || ! library.loaded)
            {
                state.SkipWithError ("the module did not load");
                return;
            }

            emptyFirst.push_back (empty.firstMs);
            emptyFurther.push_back (empty.furtherMs);
            emptyBytes.push_back (empty.furtherBytes);
            libraryFirst.push_back (library.firstMs);
            libraryFurther.push_back (library.furtherMs);
            libraryBytes.push_back (library.furtherBytes);
        }

        state.counters["emptyFirstMs"] = median (emptyFirst);
        state.counters["libraryFirstMs"] = median (libraryFirst);
        state.counters["firstRatio"] = median (libraryFirst) / median (emptyFirst);
        state.counters["emptyFurtherMs"] = median (emptyFurther);
        state.counters["libraryFurtherMs"] = median (libraryFurther);
        state.counters["furtherRatio"] = median (libraryFurther) / median (emptyFurther);
        state.counters["emptyFurtherMB"] = median (emptyBytes) / 1.0e6;
        state.counters["libraryFurtherMB"] = median (libraryBytes) / 1.0e6;
        state.counters["memoryRatio"] = median (libraryBytes) / median (emptyBytes);
    }
}

BENCHMARK (instancesWithUserPresetLibrary)->ArgNames ({ "driver", "instances" })->Args ({ 0, 8 })->Args ({ 1, 8 })->Iterations (5)->Unit (benchmark::kMillisecond);
