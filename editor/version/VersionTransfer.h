#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The HTTP client under the new-version check: one plain GET at a time, following no redirect, on
// the check's worker thread. abort() may come from any other thread; it makes the request under
// way, and every later one, return at once, whatever the network is doing (a name lookup, a
// connection, a silent server), so the thread that aborts can join the worker without waiting for
// the network.
class VersionTransfer
{
public:
    struct Response
    {
        int status = 0;                   // 0 when no answer arrived
        juce::String location;            // the Location field of a complete answer head
        std::optional<juce::String> body; // the whole body of a 200 answer that fits the reply limit
    };

    virtual ~VersionTransfer() = default;

    // A GET of the address exactly as it is written, given up on after the per-request limit or
    // timeLimitMs, whichever comes first.
    virtual Response get (const juce::String& address, int timeLimitMs) = 0;

    virtual void abort() = 0;

    // The platform's client; null where the system has none that can be abandoned at once: then no
    // check runs.
    static std::unique_ptr<VersionTransfer> create();
};
