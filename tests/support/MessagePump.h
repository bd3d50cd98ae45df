#pragma once

namespace juce
{
    // JUCE's own message pump step (juce_events); returns false once nothing is pending.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Runs the messages already posted to the message thread (asynchronous updates and callbacks),
// without waiting for more.
inline void drainMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
