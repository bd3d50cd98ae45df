/*
 * Times the vector kernels per sample: exp, sine and tanh over 512 inputs spread across a fixed
 * range, and a biquad filtering 512 samples in place. Inputs and filter state are set up once,
 * outside the timed loop, so each iteration times only the kernel call.
 */
#include "engine/dsp/VectorOps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    template <VectorStatus (*Function) (const float*, float*, int)>
    void transcendental (benchmark::State& state, float low, float high)
    {
        const int n = static_cast<int> (state.range (0));
        std::vector<float> x (static_cast<size_t> (n)), y (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
            x[static_cast<size_t> (i)] = low + (high - low) * static_cast<float> (i) / static_cast<float> (n);

        for (auto _ : state)
        {
            Function (x.data(), y.data(), n);
            benchmark::DoNotOptimize (y.data());
            benchmark::ClobberMemory();
        }
        // A rate of n times the iterations, inverted, gives the time per sample.
        state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (n) * static_cast<double> (state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void exp (benchmark::State& state) { transcendental<vectorExp> (state, -10.0f, 10.0f); }
    void sine (benchmark::State& state) { transcendental<vectorSin> (state, -6.3f, 6.3f); }
    void tanh (benchmark::State& state) { transcendental<vectorTanh> (state, -4.0f, 4.0f); }

    void biquad (benchmark::State& state)
    {
        const int n = static_cast<int> (state.range (0));
        std::vector<float> x (static_cast<size_t> (n), 0.25f);
        const float taps[6] = { 0.9f, -1.8f, 0.9f, 1.0f, -1.78f, 0.8f };
        int size = 0;
        // The state's size comes first, so the buffer handed to init can hold it.
        vectorBiquadStateSize (1, &size);
        auto* buffer = vectorAllocateBytes (size);
        VectorBiquadState* biquadState = nullptr;
        vectorBiquadInit (&biquadState, taps, 1, nullptr, buffer);
        for (auto _ : state)
        {
            // The same buffer is filtered again each pass, so the filter's state carries over
            // between iterations.
            vectorBiquadFilterInPlace (x.data(), n, biquadState);
            benchmark::ClobberMemory();
        }
        state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (n) * static_cast<double> (state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        vectorFree (buffer);
    }
}

BENCHMARK (exp)->Arg (512);
BENCHMARK (sine)->Arg (512);
BENCHMARK (tanh)->Arg (512);
BENCHMARK (biquad)->Arg (512);
