/*
 * Replaces the C library's getaddrinfo in the test program so a test can keep one name lookup
 * waiting. While a HeldNameLookup lives, a lookup of its hostName signals asked, then blocks until
 * release or holdLimitMs, sets answered and resolves the loopback address through the next
 * getaddrinfo. Every other lookup goes straight through. siteInPlaceOf puts hostName into a
 * loopback URL so that a request reaches this hold.
 */
#include "HeldNameLookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <cstring>

namespace
{
    struct Hold
    {
        std::atomic<bool> holding { false };
        std::atomic<bool> answered { false };
        juce::WaitableEvent asked { true };
        juce::WaitableEvent released { true };
    };

    // Static, so a lookup still on its way out never outlives it.
    Hold& hold()
    {
        static Hold state;
        return state;
    }

    using LookUp = int (*) (const char*, const char*, const addrinfo*, addrinfo**);

    LookUp systemLookUp()
    {
        // Looked up once: RTLD_NEXT finds the getaddrinfo after this one in search order.
        static const auto next = reinterpret_cast<LookUp> (dlsym (RTLD_NEXT, "getaddrinfo"));
        return next;
    }
}

// Found before the C library's: the test program exports it (see this folder's CMakeLists.txt),
// though its code is built with hidden symbols.
extern "C" __attribute__ ((visibility ("default"))) int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    auto& state = hold();

    if (node != nullptr && state.holding && std::strcmp (node, HeldNameLookup::hostName) == 0)
    {
        state.asked.signal();
        state.released.wait (HeldNameLookup::holdLimitMs);
        state.answered = true;
        node = "127.0.0.1";
    }

    return systemLookUp() (node, service, hints, result);
}

HeldNameLookup::HeldNameLookup()
{
    auto& state = hold();
    // The events are manual-reset, so a signal left by an earlier hold stays until cleared here.
    // Holding is set last, after the resets.
    state.asked.reset();
    state.released.reset();
    state.answered = false;
    state.holding = true;
}

HeldNameLookup::~HeldNameLookup()
{
    // A lookup still waiting returns now rather than at holdLimitMs.
    release();
    hold().holding = false;
}

juce::String HeldNameLookup::siteInPlaceOf (const juce::String& loopbackAddress)
{
    return loopbackAddress.replace ("127.0.0.1", hostName);
}

bool HeldNameLookup::waitUntilAsked (int timeoutMs) const
{
    return hold().asked.wait (timeoutMs);
}

bool HeldNameLookup::hasAnswered() const
{
    return hold().answered;
}

void HeldNameLookup::release()
{
    hold().released.signal();
}
