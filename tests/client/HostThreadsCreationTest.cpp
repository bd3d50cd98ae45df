// A host creating instances through the factory on threads of its own, as a DAW opening a project
// does, while the plug-in's message thread runs its timers. Each instance comes out whole and
// works; under ThreadSanitizer any instance being made while the message thread already works on
// it is reported. The host threads take turns at the factory: JUCE 7.0.5 keeps globals that every
// creation and release writes unguarded (its initialiser count, the wrapper type), which two
// creations at the same moment race on.
//
// A parameter tree (juce::AudioProcessorValueTreeState) made on a host thread is not ticked by its
// timer on the message thread before it is whole. A tick that came while the parameters were being
// added would walk them (a race ThreadSanitizer does not see: the map's insertion and stepping run
// in the standard library's own compiled code) and mark those added so far as written to a state
// that is not there yet, so their values would never reach it. A tree whose set-up stalls past the moment its
// first tick would come keeps every parameter's value in its state.

#include "LinkedPlugin.h"
#include "Watchdog.h"

#include "tests/support/BareProcessor.h"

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
    // Waits until the message thread has run the timers that were due before a timer started now
    // with a longer period than any of theirs: the first ticks of the instances' timers, and of a
    // parameter tree's, which comes 100 ms after its timer starts.
    bool waitPastTheirFirstTicks()
    {
        struct After : juce::Timer
        {
            void timerCallback() override
            {
                stopTimer();
                fired.signal();
            }

            juce::WaitableEvent fired;
        };

        After after;
        after.startTimer (250);
        return after.fired.wait (60000);
    }

    // A parameter whose range the tree looks up as it adds the parameter: the first look-up stalls
    // past the tree's first tick, as a host's thread that is slow for a moment would.
    struct StallingParameter : juce::AudioParameterFloat
    {
        explicit StallingParameter (const juce::String& id) : juce::AudioParameterFloat ({ id, 1 }, id, 0.0f, 1.0f, 0.5f) {}

        const juce::NormalisableRange<float>& getNormalisableRange() const override
        {
            if (! stalled.exchange (true))
                waitPastTheirFirstTicks();

            return range;
        }

        mutable std::atomic<bool> stalled { false };
    };

    // A processor that is nothing but a parameter tree: one parameter added before the stall, one
    // that stalls, one after it.
    struct TreeProcessor : BareProcessor
    {
        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout parameters;
            parameters.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "before", 1 }, "before", 0.0f, 1.0f, 0.25f));
            parameters.add (std::make_unique<StallingParameter> ("stalling"));
            parameters.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "after", 1 }, "after", 0.0f, 1.0f, 0.75f));
            return parameters;
        }

        juce::AudioProcessorValueTreeState tree { *this, nullptr, "Parameters", layout() };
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

    EXPECT_TRUE (waitPastTheirFirstTicks());

    release.signal();
    for (auto& thread : threads)
        thread.join();

    factory->release();

    EXPECT_EQ (whole.load(), hostThreads * instancesPerThread);
    for (const auto& state : states)
        EXPECT_FALSE (state.empty());
}

TEST (HostThreadsCreation, ParameterTreeSlowToMakeOnAHostThreadIsWholeAtItsFirstTick)
{
    const Watchdog watchdog;

    // An instance keeps the plug-in's message thread running, which runs the tree's timer.
    LinkedPlugin plugin;
    ASSERT_TRUE (plugin.isValid());

    std::unique_ptr<TreeProcessor> processor;
    std::thread host ([&processor] { processor = std::make_unique<TreeProcessor>(); });
    host.join();

    // Read and released on the message thread, where its timer ticks, so no tick runs meanwhile.
    juce::StringArray valuesInState;
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&]
    {
        for (const auto& child : processor->tree.copyState())
            if (child.hasProperty ("value"))
                valuesInState.add (child["id"].toString());

        processor.reset();
        done.signal();
    });
    ASSERT_TRUE (done.wait (60000));

    valuesInState.sort (false);
    EXPECT_EQ (valuesInState.joinIntoString (" ").toStdString(), "after before stalling");
}
