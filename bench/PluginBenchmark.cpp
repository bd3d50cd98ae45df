// The whole plug-in, loaded from the built VST3 module and driven through the VST3 interface the
// way a DAW drives it, in ns per stereo frame; where Calf Flanger is installed, side by side with
// it. Two hosts drive it: JUCE's VST3 hosting in our test host (plugin...), and a lean DAW engine
// that calls the module's IAudioProcessor::process with plain ProcessData (pluginLean...), as Calf
// is called through lilv with next to no host cost of its own.

#include "BenchSignals.h"
#include "HostedPlugin.h"
#include "KernelSettings.h"
#include "LeanPluginRun.h"

#if KOVRIN_BENCH_WITH_CALF
 #include "CalfFlanger.h"
#endif

#include <benchmark/benchmark.h>

#include <string>

namespace
{
    // One instance at 48 kHz playing at 120 bpm, processing segments of about 4096 frames of noise
    // in blocks of the given length.
    class PluginRun
    {
    public:
        PluginRun (const std::string& setting, int block)
            : blockLength (block), blocks (blocksPerSegment (block)), modulateFilter (KernelSettings::modulatesFilter (setting)),
              source (block * blocks), segment (2, block * blocks)
        {
            HostedPlugin::Setup setup;
            setup.sampleRate = 48000.0;
            setup.maxBlockSize = block;
            juce::String error;
            plugin = HostedPlugin::load (juce::File (KOVRIN_FLANGER_VST3), setup, error);
            if (plugin == nullptr)
                return;

            // Automation as a DAW plays it back: the value reaches the plug-in in the next block's
            // parameter changes, through the parameter directly rather than looked up by name.
            filterFrequency = plugin->findParameter ("InputFilterFrequency");
            if (filterFrequency == nullptr)
            {
                plugin.reset();
                return;
            }
            for (int i = 0; i < 2; ++i)
                filterValues[i] = filterFrequency->getValueForText (juce::String (KernelSettings::filterFrequencyAt (i)));

            // A DAW runs a block as soon as it has activated an instance; the first prepare loads
            // "4bars", so the worst case sets only what it changes. A setting the module does not
            // know would time something else: the run does not load.
            plugin->setTransport ({ 120.0, true });
            runSegment();
            if (setting != "4bars")
            {
                for (const auto& s : KernelSettings::worstChanges())
                {
                    if (! plugin->setParameterPlain (s.id, s.value))
                    {
                        plugin.reset();
                        return;
                    }
                }
            }
        }

        bool loaded() const { return plugin != nullptr; }
        // JUCE's hosting has no way to refuse a block.
        bool allBlocksProcessed() const { return true; }

        // The input is copied in before timing starts; the host processes in place.
        void fillSegment()
        {
            for (int c = 0; c < 2; ++c)
                segment.copyFrom (c, 0, source.channel (c, start), segment.getNumSamples());
            start += segment.getNumSamples();
        }

        void runSegment()
        {
            for (int b = 0; b < blocks; ++b)
            {
                if (modulateFilter)
                    filterFrequency->setValue (filterValues[(block++) % 2]);
                juce::AudioBuffer<float> piece (segment.getArrayOfWritePointers(), 2, b * blockLength, blockLength);
                plugin->process (piece);
            }
        }

        const int blockLength;
        const int blocks;

    private:
        std::unique_ptr<HostedPlugin> plugin;
        const bool modulateFilter;
        juce::AudioProcessorParameter* filterFrequency = nullptr;
        NoiseSource source;
        juce::AudioBuffer<float> segment;
        float filterValues[2] = {};
        int64_t start = 0;
        int64_t block = 0;
    };

    void runPlugin (benchmark::State& state, const std::string& setting)
    {
        PluginRun run (setting, static_cast<int> (state.range (0)));
        if (! run.loaded())
        {
            state.SkipWithError ("the module did not load");
            return;
        }

        // A DAW's audio thread flushes denormals; so does this one, for both plug-ins alike.
        juce::ScopedNoDenormals noDenormals;
        for (auto _ : state)
        {
            state.PauseTiming();
            run.fillSegment();
            state.ResumeTiming();
            run.runSegment();
        }

        const double frames = static_cast<double> (run.blocks * run.blockLength) * static_cast<double> (state.iterations());
        state.counters["ns/frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void pluginFourBars (benchmark::State& state) { runPlugin (state, "4bars"); }
    void pluginWorst (benchmark::State& state) { runPlugin (state, "worst"); }

    void runLeanPlugin (benchmark::State& state, const std::string& setting)
    {
        LeanPluginRun run (KOVRIN_FLANGER_VST3, setting, static_cast<int> (state.range (0)));
        if (! run.loaded())
        {
            state.SkipWithError ("the module did not load");
            return;
        }

        juce::ScopedNoDenormals noDenormals;
        for (auto _ : state)
            run.runSegment();
        if (! run.allBlocksProcessed())
            state.SkipWithError ("the module refused a block");

        const double frames = static_cast<double> (run.blocks * run.blockLength) * static_cast<double> (state.iterations());
        state.counters["ns/frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void pluginLeanFourBars (benchmark::State& state) { runLeanPlugin (state, "4bars"); }
    void pluginLeanWorst (benchmark::State& state) { runLeanPlugin (state, "worst"); }

#if KOVRIN_BENCH_WITH_CALF
    // One of our runs and Calf Flanger in turns, segment by segment; Calf reads the same noise into
    // buffers of its own.
    template <typename OurRun, typename FillOurSegment>
    void runSideBySideWithCalf (benchmark::State& state, OurRun& ours, const std::string& setting, FillOurSegment fillOurSegment)
    {
        auto calf = CalfFlanger::load (48000.0, setting);
        if (! ours.loaded() || calf == nullptr)
        {
            state.SkipWithError (calf == nullptr ? "Calf Flanger did not load" : "the module did not load");
            return;
        }

        NoiseSource source (ours.blockLength);
        juce::AudioBuffer<float> calfOutput (2, ours.blockLength);
        int64_t calfStart = 0;

        juce::ScopedNoDenormals noDenormals;
        SideBySideTimer timer;
        timer.run (
            state, ours.blocks * ours.blockLength, fillOurSegment, [&] { ours.runSegment(); },
            [&] {
                for (int b = 0; b < ours.blocks; ++b, calfStart += ours.blockLength)
                {
                    const float* input[2] = { source.channel (0, calfStart), source.channel (1, calfStart) };
                    calf->process (input, calfOutput.getArrayOfWritePointers(), ours.blockLength);
                }
            });
        if (! ours.allBlocksProcessed())
            state.SkipWithError ("the module refused a block");
    }

    // The plug-in through JUCE's hosting and Calf Flanger.
    void pluginVersusCalf (benchmark::State& state, const std::string& setting)
    {
        PluginRun ours (setting, static_cast<int> (state.range (0)));
        runSideBySideWithCalf (state, ours, setting, [&] { ours.fillSegment(); });
    }

    // The plug-in through the lean host, which reads the noise itself, and Calf Flanger.
    void pluginLeanVersusCalf (benchmark::State& state, const std::string& setting)
    {
        LeanPluginRun ours (KOVRIN_FLANGER_VST3, setting, static_cast<int> (state.range (0)));
        runSideBySideWithCalf (state, ours, setting, [] {});
    }

    [[maybe_unused]] const bool calfRegistered = [] {
        if (CalfFlanger::load (48000.0, "4bars") == nullptr)
            return false;
        const std::pair<const char*, void (*) (benchmark::State&, const std::string&)> hosts[] = {
            { "pluginVersusCalf/", pluginVersusCalf }, { "pluginLeanVersusCalf/", pluginLeanVersusCalf }
        };
        for (const auto& [name, run] : hosts)
            for (const char* setting : { "4bars", "worst" })
                benchmark::RegisterBenchmark ((std::string (name) + setting).c_str(),
                                              [run = run, setting] (benchmark::State& state) { run (state, setting); })
                    ->ArgName ("block")
                    ->Arg (32)
                    ->Arg (512)
                    ->Arg (4096)
                    ->UseManualTime();
        return true;
    }();
#endif
}

BENCHMARK (pluginFourBars)->ArgName ("block")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (pluginWorst)->ArgName ("block")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (pluginLeanFourBars)->ArgName ("block")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (pluginLeanWorst)->ArgName ("block")->Arg (32)->Arg (512)->Arg (4096);
