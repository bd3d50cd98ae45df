// Opening and closing the editor while the host automates every parameter from another thread and
// the audio runs: no callback may reach a half-built or half-destroyed editor. Run it under
// AddressSanitizer (KOVRIN_SANITIZER=address) for the leaks and the use-after-free it would show.

#include "EditorFixture.h"

#include <atomic>
#include <thread>

TEST_F (EditorFixture, OpensAndClosesWhileEveryParameterIsAutomatedAndAudioRuns)
{
    std::atomic<bool> running { true };
    std::atomic<int> phase { 0 };
    std::atomic<int> automatedChanges { 0 };
    std::atomic<int> processedBlocks { 0 };

    std::vector<HostParameter*> parameters;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<HostParameter*> (p))
            parameters.push_back (ranged);
    ASSERT_EQ (parameters.size(), 27u);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (running.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
            ++processedBlocks;
        }
    });

    // A few sweeps over every parameter at each step of the message thread (while the editor is
    // built, shown, ticked and destroyed), as often as a host sends automation rather than as fast
    // as a loop can, which would only flood the message queue.
    std::thread automation ([&]
    {
        juce::Random random (5);
        int seen = -1;

        while (running.load())
        {
            if (phase.load() == seen)
            {
                std::this_thread::yield();
                continue;
            }

            seen = phase.load();

            for (int sweep = 0; sweep < 4; ++sweep)
            {
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (random.nextFloat());

                ++automatedChanges;
            }
        }
    });

    for (int round = 0; round < 100; ++round)
    {
        ++phase;
        auto& window = openEditor();
        ++phase;
        drainMessages();
        window.timerCallback();
        tickTimers (window);
        ++phase;
        closeEditor();
        ++phase;
        drainMessages();
    }

    running = false;
    audio.join();
    automation.join();

    RecordProperty ("automationSweeps", automatedChanges.load());
    RecordProperty ("audioBlocks", processedBlocks.load());
    EXPECT_GT (automatedChanges.load(), 0);
    EXPECT_GT (processedBlocks.load(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
