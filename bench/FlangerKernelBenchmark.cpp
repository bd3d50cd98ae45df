#include "engine/flanger/FlangerDSPKernel.h"
#include "engine/flanger/FlangerParameterList.h"
#include "KernelSettings.h"
#include "ScopedFlushToZero.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using namespace FlangerParameter;


    using KernelSettings::Setting;

    // Both LFOs on random steps, the envelope on, high feedback, and the filter frequency gliding
    // all the time (set again every block).
    std::vector<Setting> worstCase()
    {
        auto settings = KernelSettings::fourBars();
        settings.push_back ({ lfoTypeA, 5.0f });
        settings.push_back ({ lfoTypeB, 5.0f });
        settings.push_back ({ lfoDepthB, 80.0f });
        settings.push_back ({ lfoPhaseA, 90.0f });
        settings.push_back ({ lfoPhaseB, -45.0f });
        settings.push_back ({ lfoSyncModeB, 1.0f });
        settings.push_back ({ lfoFreeRateB, 7.0f });
        settings.push_back ({ envelopeAmount, 80.0f });
        settings.push_back ({ delayFeedback, 0.97f });
        return settings;
    }

    void runKernel (benchmark::State& state, const std::vector<Setting>& settings, bool modulateFilter)
    {
        const double sampleRate = static_cast<double> (state.range (0));
        const int blockLength = static_cast<int> (state.range (1));

        FlangerDSPKernel kernel;
        kernel.prepareToPlay (2, sampleRate);
        for (const auto& s : settings)
            kernel.setParameter (static_cast<uint64_t> (s.index), s.value, 0);
        kernel.transport.tempo = 120.0;
        kernel.transport.playing = true;

        // Noise-like program material, so data-dependent branches see real patterns. The input is a
        // separate, fixed signal that the blocks step through: fed its own output back as input, the
        // kernel would see a signal that grows block by block until it overflows, and the benchmark
        // would time the recovery from non-finite values instead of the signal path.
        constexpr int sourceLength = 1 << 16;
        std::vector<float> source (static_cast<size_t> (sourceLength + blockLength) * 2);
        unsigned seed = 7;
        for (auto& v : source)
        {
            seed = seed * 1664525u + 1013904223u;
            v = 0.5f * (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
        }
        float* sourceLeft = source.data();
        float* sourceRight = source.data() + sourceLength + blockLength;
        std::vector<float> left (static_cast<size_t> (blockLength)), right (left.size());
        float* output[2] = { left.data(), right.data() };
        float* input[2] = { sourceLeft, sourceRight };
        kernel.inputChannels.assign (1, input);
        kernel.outputChannels.assign (1, output);

        ScopedFlushToZero flushToZero;
        int64_t block = 0;
        const int64_t blocksPerBar = static_cast<int64_t> (sampleRate * 2.0) / blockLength + 1;
        for (auto _ : state)
        {
            if (modulateFilter)
                kernel.setParameter (inputFilterFrequency, (block % 2) == 0 ? 300.0f : 3000.0f, 0);
            kernel.transport.positionInQuarterNotes = static_cast<double> (block % blocksPerBar) * blockLength / sampleRate * 2.0;
            const auto offset = static_cast<size_t> ((block * blockLength) % sourceLength);
            input[0] = sourceLeft + offset;
            input[1] = sourceRight + offset;
            kernel.process (blockLength);
            benchmark::ClobberMemory();
            ++block;
        }

        state.counters["ns/frame"] = benchmark::Counter (static_cast<double> (blockLength) * static_cast<double> (state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void fourBarsPreset (benchmark::State& state) { runKernel (state, KernelSettings::fourBars(), false); }
    void worst (benchmark::State& state) { runKernel (state, worstCase(), true); }

    void arguments (benchmark::internal::Benchmark* b)
    {
        for (int64_t rate : { 44100, 48000 })
            for (int64_t block : { 32, 512, 4096 })
                b->Args ({ rate, block });
        b->ArgNames ({ "rate", "block" });
        // On a shared machine the fastest of several repetitions (--benchmark_repetitions) is the
        // steadiest figure: other load only ever adds time.
        b->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
    }
}

BENCHMARK (fourBarsPreset)->Apply (arguments);
BENCHMARK (worst)->Apply (arguments);
