// Parameter changes arrive on other threads while the audio thread processes. These tests hammer
// that hand-over; built with ThreadSanitizer they also prove it race-free.

#include "engine/dsp/flanger/FlangerDSPKernel.h"
#include "engine/dsp/flanger/FlangerParameterList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    // Every per-sample value a block sees must lie inside its parameter's range (in the note
    // domain for frequencies): a torn or half-applied ramp would leave it.
    void expectBuffersWithinRange (const ParameterList& list)
    {
        // Parameters without a smoother, such as meters, have no values to check.
        for (auto& parameter : list)
        {
            if (parameter->smoother == nullptr)
                continue;

            float low = parameter->minimum;
            float high = parameter->maximum;
            // Frequencies are smoothed as notes, so their limits are converted the same way.
            if (parameter->unit == ParameterUnit::frequency)
            {
                low = frequencyToNote (low);
                high = frequencyToNote (high);
            }

            // A thousandth of the limits' magnitudes absorbs rounding at the ends.
            const float slack = 1.0e-3f * (std::fabs (low) + std::fabs (high));
            const auto& smoother = *parameter->smoother;
            // A constant block holds constantLength values; otherwise only the first sample is
            // read, and never past the buffer.
            const int count = static_cast<int> (smoother.constantLength > 0 ? smoother.constantLength : 1);
            for (int i = 0; i < count && i < ParameterSmoother::bufferLength; ++i)
            {
                ASSERT_GE (smoother.buffer[i], low - slack) << parameter->id;
                ASSERT_LE (smoother.buffer[i], high + slack) << parameter->id;
            }
        }
    }
}

TEST (ParameterHandOver, ChangesFromAnotherThreadNeverTearARamp)
{
    FlangerDSPKernel kernel;
    kernel.prepareToPlay (2, 44100.0);

    constexpr int blockLength = 64;
    std::vector<float> left (blockLength), right (blockLength);
    float* channels[2] = { left.data(), right.data() };
    // Input and output share the buffers, so each block works in place and the input is refilled
    // before it.
    kernel.inputChannels = { channels };
    kernel.outputChannels = { channels };

    const auto& list = kernel.getParameters();
    std::atomic<bool> writerDone { false };

    std::thread writer ([&]
    {
        RandomGenerator random (42);
        for (int change = 0; change < 200000; ++change)
        {
            // Random index, a value inside that parameter's range and a ramp of 0 to 1999 samples,
            // 200000 times.
            const auto index = static_cast<size_t> (random.next()) % list.size();
            const Parameter& p = *list[index];
            const float value = p.minimum + (p.maximum - p.minimum) * random.nextUnit();
            kernel.setParameter (index, value, static_cast<uint64_t> (random.next() % 2000));
        }
        writerDone = true;
    });

    int blocks = 0;
    // Blocks keep running until the writer is done and at least 100 have run, so changes overlap
    // processing throughout.
    while (! writerDone.load() || blocks < 100)
    {
        for (int i = 0; i < blockLength; ++i)
            left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = 0.25f;

        kernel.process (blockLength);
        ++blocks;
        expectBuffersWithinRange (list);

        for (int i = 0; i < blockLength; ++i)
            ASSERT_TRUE (std::isfinite (left[static_cast<size_t> (i)]) && std::isfinite (right[static_cast<size_t> (i)]));
    }

    writer.join();
}
