// The plug-in's own message thread, which runs JUCE's messages while no host runs them: calls
// posted from other threads and timers are handled, a host that opens the editor takes the message
// loop over and hands it back when the editor closes, and the last instance's going stops the
// thread. It sleeps until something arrives, so each case waits for the event it expects (with a
// deadline far beyond any delay, not a measure of time); a thread that never woke would fail it,
// and one that did not see its exit request would hang the host's call that stops it (closing the
// editor, releasing the last instance), which the watchdog reports.

#include "LinkedPlugin.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    constexpr int deadlineMs = 10000;

    struct Delivery
    {
        juce::WaitableEvent done { true };
        std::atomic<int> count { 0 };
        std::atomic<bool> allOnMessageThread { true };
        std::atomic<juce::Thread::ThreadID> lastThread { nullptr };

        bool hasRun() const { return done.wait (0); }
    };

    // Posts this many calls from a thread of its own, as the plug-in's other threads do; the last
    // one to run sets done. The delivery outlives the calls even when one never runs.
    std::shared_ptr<Delivery> postCalls (int calls)
    {
        auto delivery = std::make_shared<Delivery>();

        std::thread poster ([delivery, calls]
        {
            for (int i = 0; i < calls; ++i)
            {
                juce::MessageManager::callAsync ([delivery, calls]
                {
                    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                        delivery->allOnMessageThread = false;

                    delivery->lastThread = juce::Thread::getCurrentThreadId();

                    if (++delivery->count == calls)
                        delivery->done.signal();
                });
            }
        });

        poster.join();
        return delivery;
    }

    struct CountingTimer : juce::Timer
    {
        void timerCallback() override
        {
            if (++ticks == 3)
            {
                stopTimer();
                fired.signal();
            }
        }

        std::atomic<int> ticks { 0 };
        juce::WaitableEvent fired;
    };
}

class PluginMessageThread : public ::testing::Test
{
    const Watchdog watchdog;
};

TEST_F (PluginMessageThread, RunsCallsPostedFromOtherThreads)
{
    LinkedPlugin plugin;
    ASSERT_TRUE (plugin.isValid());

    // One call, and more than JUCE's message queue keeps wake-up bytes for (128).
    for (const int calls : { 1, 500 })
    {
        const auto delivery = postCalls (calls);
        ASSERT_TRUE (delivery->done.wait (deadlineMs)) << delivery->count << " of " << calls << " calls ran";
        EXPECT_TRUE (delivery->allOnMessageThread);
        EXPECT_NE (delivery->lastThread.load(), juce::Thread::getCurrentThreadId());
    }
}

TEST_F (PluginMessageThread, FiresTimers)
{
    LinkedPlugin plugin;
    ASSERT_TRUE (plugin.isValid());

    CountingTimer timer;
    timer.startTimer (10);
    EXPECT_TRUE (timer.fired.wait (deadlineMs)) << timer.ticks << " ticks";
    timer.stopTimer();
}

TEST_F (PluginMessageThread, GoesToTheHostsRunLoopWhileTheEditorIsOpenAndComesBackWhenItCloses)
{
    LinkedPlugin plugin;
    ASSERT_TRUE (plugin.isValid());
    const auto hostThread = juce::Thread::getCurrentThreadId();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("editor opened " + std::to_string (round + 1) + " time(s)");
        ASSERT_TRUE (plugin.openEditor());

        // The host's thread runs the plug-in's messages, through the descriptors it was given.
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        EXPECT_GT (plugin.runLoop().numDescriptors(), 0u);

        const auto whileOpen = postCalls (3);
        ASSERT_TRUE (plugin.runLoop().runUntil ([&] { return whileOpen->hasRun(); }, deadlineMs));
        EXPECT_EQ (whileOpen->lastThread.load(), hostThread);

        plugin.closeEditor();

        // The plug-in's own thread again.
        EXPECT_FALSE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        const auto afterClosing = postCalls (3);
        ASSERT_TRUE (afterClosing->done.wait (deadlineMs));
        EXPECT_TRUE (afterClosing->allOnMessageThread);
        EXPECT_NE (afterClosing->lastThread.load(), hostThread);
    }
}

TEST_F (PluginMessageThread, StopsWithTheLastInstanceAndStartsWithTheNext)
{
    {
        LinkedPlugin plugin;
        ASSERT_TRUE (plugin.isValid());
        ASSERT_TRUE (plugin.openEditor());
        plugin.closeEditor();

        LinkedPlugin another;
        ASSERT_TRUE (another.isValid());
    }

    // The message thread was stopped and JUCE's message system shut down with the last instance.
    EXPECT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    LinkedPlugin plugin;
    ASSERT_TRUE (plugin.isValid());
    const auto delivery = postCalls (1);
    EXPECT_TRUE (delivery->done.wait (deadlineMs));
}
