#pragma once

#include <atomic>
#include <cstdint>

// A small lock-free generator of 15-bit values (0..32767), the range every random draw of the
// engine is built on. Each user owns its own generator, so no draw ever waits on another thread.
class RandomGenerator
{
public:
    static constexpr int maximum = 32767;

    explicit RandomGenerator (uint32_t seedValue = 1) noexcept : state (seedValue) {}

    void seed (uint32_t seedValue) noexcept { state.store (seedValue, std::memory_order_relaxed); }

    // Seeds from the wall clock in seconds.
    void seedFromClock() noexcept;

    int next() noexcept
    {
        // Linear congruential step; the upper bits carry the best randomness.
        const uint32_t s = state.load (std::memory_order_relaxed) * 214013u + 2531011u;
        state.store (s, std::memory_order_relaxed);
        return static_cast<int> ((s >> 16) & 0x7fffu);
    }

    // A value from 0 to 1, both included.
    float nextUnit() noexcept { return static_cast<float> (next()) / static_cast<float> (maximum); }

private:
    std::atomic<uint32_t> state;
};
