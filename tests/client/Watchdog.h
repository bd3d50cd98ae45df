#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

// Ends the program with a message when the test it watches has not finished by the deadline (far
// beyond any delay): a plug-in message thread that misses its exit request never lets the host's
// call that stops it return (closing the editor, releasing the last instance), and the program
// would wait forever. Construct it before the plug-in, so it is destroyed after.
class Watchdog
{
public:
    explicit Watchdog (int deadlineMs = 120000)
        : name (currentTestName()),
          watcher ([this, deadlineMs]
          {
              if (! finished.wait (deadlineMs))
              {
                  std::fprintf (stderr, "%s: hung, no return within %d ms\n", name.toRawUTF8(), deadlineMs);
                  std::_Exit (1);
              }
          })
    {
    }

    ~Watchdog()
    {
        finished.signal();
        watcher.join();
    }

private:
    static juce::String currentTestName();

    juce::String name;
    juce::WaitableEvent finished;
    std::thread watcher;
};
