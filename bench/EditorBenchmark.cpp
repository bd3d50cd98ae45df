// What the editor costs a host: opening it, painting a whole frame at the smallest, default and
// largest sizes, and what an idle editor repaints (and burns) per second. Needs a display (run it
// under xvfb-run on a machine without one).

#include "EditorBenchSupport.h"
#include "tests/editor/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <time.h>
#include <thread>

namespace
{
    // CPU time of the calling thread, in seconds.
    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
    }

    void openEditor (benchmark::State& state)
    {
        auto processor = EditorBench::makeProcessor();

        for (auto _ : state)
        {
            auto editor = EditorBench::openEditor (*processor);
            benchmark::DoNotOptimize (editor.get());
            editor.reset();
            drainMessages();
        }
    }

    void paintFullFrame (benchmark::State& state)
    {
        auto processor = EditorBench::makeProcessor();
        auto editor = EditorBench::openEditor (*processor);
        editor->setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
        drainMessages();

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

        for (auto _ : state)
        {
            EditorBench::paintFullFrame (*editor, image);
            benchmark::ClobberMemory();
        }

        state.counters["pixels"] = static_cast<double> (editor->getWidth() * editor->getHeight());
    }

    // Editors on the desktop with their real timers, left alone for a few seconds. The audio either
    // stands still or runs at real-time pace with the transport stopped (hosts keep processing).
    void idleEditors (benchmark::State& state)
    {
        const int editorCount = static_cast<int> (state.range (0));
        const bool audioRuns = state.range (1) != 0;
        constexpr double seconds = 3.0;

        std::vector<std::unique_ptr<FlangerProcessor>> processors;
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
        std::vector<RepaintRecorder*> recorders;

        for (int i = 0; i < editorCount; ++i)
        {
            processors.push_back (EditorBench::makeProcessor());
            editors.push_back (EditorBench::openEditor (*processors.back()));
            auto& editor = *editors.back();
            editor.setTopLeftPosition (10 * i, 10 * i);
            editor.addToDesktop (0);
            editor.setVisible (true);
            recorders.push_back (&RepaintRecorder::attachTo (editor));
        }

        double messageThreadCpu = 0.0;

        for (auto _ : state)
        {
            // Let the first paints and the controls' first ticks pass.
            const auto settleEnd = juce::Time::getMillisecondCounterHiRes() + 500.0;
            while (juce::Time::getMillisecondCounterHiRes() < settleEnd)
            {
                drainMessages();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            for (auto* recorder : recorders)
                recorder->areas.clear();

            std::atomic<bool> running { audioRuns };
            std::thread audio ([&]
            {
                juce::Random random (2);
                auto next = std::chrono::steady_clock::now();

                while (running.load())
                {
                    for (auto& processor : processors)
                        EditorBench::processBlock (*processor, random);

                    next += std::chrono::microseconds (11610); // 512 samples at 44.1 kHz
                    std::this_thread::sleep_until (next);
                }
            });

            const auto cpuStart = threadCpuSeconds();
            const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
            while (juce::Time::getMillisecondCounterHiRes() < end)
            {
                drainMessages();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            running = false;
            audio.join();

            // The message thread's share: the audio thread's work is not the editor's.
            messageThreadCpu = threadCpuSeconds() - cpuStart;
        }

        double pixels = 0.0, requests = 0.0;
        for (auto* recorder : recorders)
        {
            pixels += static_cast<double> (recorder->requestedPixels());
            requests += static_cast<double> (recorder->areas.size());
        }

        // Per editor; with no editor (the message loop's own cost) per nothing.
        const double perEditor = std::max (1, editorCount);
        const double windowPixels = 900.0 * 330.0;
        state.counters["repaintedPixelsPerSecondPerEditor"] = pixels / seconds / perEditor;
        state.counters["repaintRequestsPerSecondPerEditor"] = requests / seconds / perEditor;
        // Repainted area per second in whole windows: 1 would be a full repaint every second.
        state.counters["windowsPerSecond"] = pixels / seconds / perEditor / windowPixels;
        state.counters["messageThreadCpuPercent"] = messageThreadCpu / seconds * 100.0;

        for (auto* recorder : recorders)
            recorder->detach();
    }
}

BENCHMARK (openEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (paintFullFrame)->Args ({ 720, 264 })->Args ({ 900, 330 })->Args ({ 1350, 495 })->Unit (benchmark::kMillisecond);
BENCHMARK (idleEditors)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 20, 0 })->Args ({ 20, 1 })->Iterations (1)->Unit (benchmark::kSecond);
