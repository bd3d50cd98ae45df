#pragma once

// A name server that is slow to answer, for one stand-in host name: a test program that links
// HeldNameLookup.cpp puts its own getaddrinfo before the C library's (libcurl's resolver thread
// calls it, in a module the program loads too), and a lookup of that name waits there until the
// test lets it go, then finds 127.0.0.1. Every other name is looked up as usual.

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <vector>

class HeldNameLookup
{
public:
    static constexpr const char* hostName = "version-service.test";

    // A lookup never let go gives up after this long and still answers, so code that waits for
    // it fails a test instead of hanging it.
    static constexpr int holdLimitMs = 20000;

    // Lookups of the name wait from now on, until release() or the end of this object.
    HeldNameLookup();
    ~HeldNameLookup();

    // The loopback address with the stand-in name in place of 127.0.0.1 (same scheme and port).
    static juce::String siteInPlaceOf (const juce::String& loopbackAddress);

    // A lookup of the name has begun.
    bool waitUntilAsked (int timeoutMs) const;

    // How many lookups of the name have begun.
    int timesAsked() const;

    // The threads (kernel thread IDs) that have begun a lookup of the name.
    std::vector<pid_t> askingThreads() const;

    // A lookup of the name has returned.
    bool hasAnswered() const;

    void release();

    JUCE_DECLARE_NON_COPYABLE (HeldNameLookup)
};
