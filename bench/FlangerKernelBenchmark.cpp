/*
 * Times the flanger kernel with Google Benchmark and reports nanoseconds per stereo frame for the
 * "4bars" and "worst" settings. KernelRun builds one kernel, applies the named setting once and
 * points the kernel at its own output buffers. Each processBlock call then moves the song
 * position, re-sets the filter frequency where the setting glides it, points the input at the next
 * stretch of noise and processes one block. runKernel runs one block per iteration under
 * flush-to-zero; with Calf support built in, kernelVersusCalf alternates segments of the kernel
 * and Calf Flanger under a side-by-side timer.
 */
#include "BenchSignals.h"
#include "engine/dsp/flanger/FlangerDSPKernel.h"
#include "engine/dsp/flanger/FlangerParameterList.h"
#include "KernelSettings.h"

#if KOVRIN_BENCH_WITH_CALF
 #include "CalfFlanger.h"
#endif

#include "ScopedFlushToZero.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // The kernel driven the way the processor drives it, on a fixed noise input.
    class KernelRun
    {
    public:
        KernelRun (const std::string& setting, double rate, int block)
            : sampleRate (rate), blockLength (block), modulateFilter (KernelSettings::modulatesFilter (setting)), source (block),
              left (static_cast<size_t> (block)), right (left.size())
        {
            kernel.prepareToPlay (2, sampleRate);
            // The settings are applied in list order, so for "worst" each changed parameter is set
            // twice: first to its "4bars" value, then to the value appended after it.
            for (const auto& s : KernelSettings::named (setting))
                kernel.setParameter (static_cast<uint64_t> (s.index), s.value, 0);
            kernel.transport.tempo = 120.0;
            kernel.transport.playing = true;
            output[0] = left.data();
            output[1] = right.data();
            // The kernel is handed the address of the input table rather than its contents, so
            // processBlock can repoint input[0] and input[1] at each block's noise without
            // assigning again.
            kernel.inputChannels.assign (1, input);
            kernel.outputChannels.assign (1, output);
        }

        void processBlock()
        {
            // Every setting but "4bars" alternates the filter between 300 and 3000 by block
            // parity, so the filter glides all the time.
            if (modulateFilter)
                kernel.setParameter (FlangerParameter::inputFilterFrequency, KernelSettings::filterFrequencyAt (block), 0);
            // The song position loops over a bar, as in a DAW's loop.
            const int64_t blocksPerBar = static_cast<int64_t> (sampleRate * 2.0) / blockLength + 1;
            // At 48 kHz with 512-frame blocks, blocksPerBar is 96000 / 512 + 1 = 188. Block 187
            // sits at 187 * 512 / 48000 * 2 ≈ 3.99 quarter notes, and block 188 wraps back to 0.
            kernel.transport.positionInQuarterNotes = static_cast<double> (block % blocksPerBar) * blockLength / sampleRate * 2.0;
            const int64_t start = block * blockLength;
            // The kernel's input table holds non-const pointers, while the noise source hands out
            // const ones.
            input[0] = const_cast<float*> (source.channel (0, start));
            input[1] = const_cast<float*> (source.channel (1, start));
            kernel.process (blockLength);
            // The counter advances only after processing, so the first block gets position 0 and
            // the 300 Hz filter value.
            ++block;
        }

        const double sampleRate;
        const int blockLength;

    private:
        FlangerDSPKernel kernel;
        const bool modulateFilter;
        NoiseSource source;
        std::vector<float> left, right;
        float* input[2] = {};
        float* output[2] = {};
        int64_t block = 0;
    };

    void runKernel (benchmark::State& state, const std::string& setting)
    {
        KernelRun run (setting, static_cast<double> (state.range (0)), static_cast<int> (state.range (1)));
        // Created after the constructor, so flush-to-zero covers only the timed loop.
        ScopedFlushToZero flushToZero;
        for (auto _ : state)
        {
            run.processBlock();
            benchmark::ClobberMemory();
        }

        // An inverted rate is elapsed time divided by frames. For example, 1000 iterations of
        // 512-frame blocks in 5.12 ms give 10 ns per frame.
        state.counters["ns/frame"] = benchmark::Counter (static_cast<double> (run.blockLength) * static_cast<double> (state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void fourBarsPreset (benchmark::State& state) { runKernel (state, "4bars"); }
    void worst (benchmark::State& state) { runKernel (state, "worst"); }

    void arguments (benchmark::internal::Benchmark* b)
    {
        // Six argument pairs: two rates times three block lengths.
        for (int64_t rate : { 44100, 48000 })
            for (int64_t block : { 32, 512, 4096 })
                b->Args ({ rate, block });
        b->ArgNames ({ "rate", "block" });
        // On a shared machine the fastest of several repetitions (--benchmark_repetitions) is the
        // steadiest figure: other load only ever adds time.
        b->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
    }

#if KOVRIN_BENCH_WITH_CALF
    // The kernel and Calf Flanger in turns, segment by segment, at 48 kHz.
    void kernelVersusCalf (benchmark::State& state, const std::string& setting)
    {
        const int blockLength = static_cast<int> (state.range (0));
        auto calf = CalfFlanger::load (48000.0, setting);
        if (calf == nullptr)
        {
            state.SkipWithError ("Calf Flanger did not load");
            return;
        }

        KernelRun ours (setting, 48000.0, blockLength);
        // Calf gets its own noise source and read position, so neither side's reads move the
        // other's.
        NoiseSource source (blockLength);
        std::vector<float> left (static_cast<size_t> (blockLength)), right (left.size());
        float* calfOutput[2] = { left.data(), right.data() };
        int64_t calfStart = 0;
        const int blocks = blocksPerSegment (blockLength);

        ScopedFlushToZero flushToZero;
        SideBySideTimer timer;
        // Each turn covers blocks * blockLength frames. The kernel needs no preparation step
        // because processBlock reads its noise itself.
        timer.run (
            state, blocks * blockLength, [] {},
            [&] {
                for (int b = 0; b < blocks; ++b)
                    ours.processBlock();
            },
            [&] {
                for (int b = 0; b < blocks; ++b, calfStart += blockLength)
                {
                    const float* calfInput[2] = { source.channel (0, calfStart), source.channel (1, calfStart) };
                    calf->process (calfInput, calfOutput, blockLength);
                }
            });
    }

    // Registered only where the Calf bundle is installed.
    [[maybe_unused]] const bool calfRegistered = [] {
        // A trial load at static initialisation decides whether the Calf benchmarks exist at all;
        // the loaded instance is discarded.
        if (CalfFlanger::load (48000.0, "4bars") == nullptr)
            return false;
        for (const char* setting : { "4bars", "worst" })
            benchmark::RegisterBenchmark ((std::string ("kernelVersusCalf/") + setting).c_str(),
                                          [setting] (benchmark::State& state) { kernelVersusCalf (state, setting); })
                ->ArgName ("block")
                ->Arg (32)
                ->Arg (512)
                ->Arg (4096)
                ->UseManualTime();
        return true;
    }();
#endif
}

BENCHMARK (fourBarsPreset)->Apply (arguments);
BENCHMARK (worst)->Apply (arguments);
