// A host creating instances through the factory on threads of its own, as a DAW opening a project
// does, while the plug-in's message thread runs its timers. Each instance comes out whole and
// works; under ThreadSanitizer any instance being made while the message thread already works on
// it is reported. The host threads take turns at the factory: JUCE 7.0.5 keeps globals that every
// creation and release writes unguarded (its initialiser count, the wrapper type), which two
// creations at the same moment race on.

#include "LinkedPlugin.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
    // Signals once the message thread has run the timers due before it: a timer started after
    // the instances, with a longer period than any of theirs, fires after their first ticks.
    struct AfterTheirTimers : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            fired.signal();
        }

        juce::WaitableEvent fired;
    };
}

TEST (HostThreadsCreation, InstancesMadeOnHostThreadsAreWhole)
{
    const Watchdog watchdog;

    // A host takes the module's factory once, on one thread, and keeps it while it makes
    // instances; the instances' own look-ups of it then only count references.
    auto* factory = GetPluginFactory();
    ASSERT_NE (factory, nullptr);

    constexpr int hostThreads = 4;
    constexpr int instancesPerThread = 2;

    std::mutex factoryTurn;
    std::atomic<int> whole { 0 };
    std::vector<std::vector<char>> states (hostThreads);
    juce::WaitableEvent made[hostThreads], release { true };

    std::vector<std::thread> threads;
    for (int t = 0; t < hostThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            std::vector<std::unique_ptr<LinkedPlugin>> plugins;
            for (int i = 0; i < instancesPerThread; ++i)
            {
                const std::lock_guard<std::mutex> turn (factoryTurn);
                plugins.push_back (std::make_unique<LinkedPlugin>());
                if (plugins.back()->isValid())
                    ++whole;
            }

            made[t].signal();

            // The instances live on while the message thread's timers tick, then are saved and
            // released on the thread that made them.
            release.wait (60000);
            const std::lock_guard<std::mutex> turn (factoryTurn);
            for (auto& plugin : plugins)
                if (plugin->isValid())
                    states[static_cast<size_t> (t)] = plugin->getState();

            plugins.clear();
        });
    }

    for (auto& event : made)
        EXPECT_TRUE (event.wait (60000));

    AfterTheirTimers after;
    after.startTimer (250);
    EXPECT_TRUE (after.fired.wait (60000));

    release.signal();
    for (auto& thread : threads)
        thread.join();

    factory->release();

    EXPECT_EQ (whole.load(), hostThreads * instancesPerThread);
    for (const auto& state : states)
        EXPECT_FALSE (state.empty());
}
