#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

// Noise-like program material, so data-dependent branches see real patterns: a fixed stereo signal
// that the blocks step through. Fed its own output back as input, a flanger would see a signal
// that grows block by block until it overflows, and a benchmark would time the recovery from
// non-finite values instead of the signal path.
class NoiseSource
{
public:
    explicit NoiseSource (int longestBlock)
        : stride (length + longestBlock), samples (static_cast<size_t> (stride) * 2)
    {
        unsigned seed = 7;
        for (auto& v : samples)
        {
            seed = seed * 1664525u + 1013904223u;
            v = 0.5f * (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
        }
    }

    // The two channels of the block that starts at sample `start` of the endless signal.
    const float* channel (int c, int64_t start) const
    {
        return samples.data() + static_cast<size_t> (c) * static_cast<size_t> (stride) + static_cast<size_t> (start % length);
    }

private:
    static constexpr int length = 1 << 16;
    int stride;
    std::vector<float> samples;
};

// The benchmarks' block lengths, and blocks per timed segment: about 4096 frames each.
inline int blocksPerSegment (int blockLength) { return std::max (1, 4096 / blockLength); }

// Our processing and a peer's, timed segment by segment in turns (the order swapped every
// iteration), so both see the same load on a shared machine. Reports both medians per stereo
// frame and the median of the pairs' ratios. setUp runs untimed before each of our segments.
class SideBySideTimer
{
public:
    template <typename SetUp, typename Ours, typename Peer>
    void run (benchmark::State& state, int framesPerSegment, SetUp&& setUp, Ours&& ours, Peer&& peer)
    {
        int64_t iteration = 0;
        for (auto _ : state)
        {
            setUp();
            double oursNs, peerNs;
            if ((iteration++ & 1) == 0)
            {
                oursNs = timed (ours);
                peerNs = timed (peer);
            }
            else
            {
                peerNs = timed (peer);
                oursNs = timed (ours);
            }
            oursTimes.push_back (oursNs);
            peerTimes.push_back (peerNs);
            ratios.push_back (oursNs / peerNs);
            state.SetIterationTime ((oursNs + peerNs) * 1.0e-9);
        }

        const double oursMedian = median (oursTimes) / framesPerSegment;
        const double peerMedian = median (peerTimes) / framesPerSegment;
        state.counters["ns/frame"] = oursMedian;
        state.counters["peer ns/frame"] = peerMedian;
        // Each pair of segments ran next to each other in time, under the same load.
        state.counters["ratio"] = median (ratios);
    }

private:
    template <typename Work>
    static double timed (Work& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        benchmark::ClobberMemory();
        return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    }

    static double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::nth_element (v.begin(), v.begin() + static_cast<std::ptrdiff_t> (v.size() / 2), v.end());
        return v[v.size() / 2];
    }

    std::vector<double> oursTimes, peerTimes, ratios;
};
