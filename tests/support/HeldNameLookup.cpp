#include "HeldNameLookup.h"

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace
{
    struct Hold
    {
        std::atomic<bool> holding { false };
        std::atomic<bool> answered { false };
        juce::WaitableEvent asked { true };
        juce::WaitableEvent released { true };

        std::mutex askersLock;
        std::vector<pid_t> askers; // under askersLock
        int waiting = 0;           // lookups inside the hold, under askersLock
        std::condition_variable lastOneOut;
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
        static const auto next = reinterpret_cast<LookUp> (dlsym (RTLD_NEXT, "getaddrinfo"));
        return next;
    }
}

// Found before the C library's: the test program exports it (see the CMakeLists.txt of the
// programs that link this file), though its code is built with hidden symbols.
extern "C" __attribute__ ((visibility ("default"))) int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    auto& state = hold();

    if (node != nullptr && state.holding && std::strcmp (node, HeldNameLookup::hostName) == 0)
    {
        {
            const std::lock_guard<std::mutex> lock (state.askersLock);
            state.askers.push_back (gettid());
            ++state.waiting;
        }

        state.asked.signal();
        state.released.wait (HeldNameLookup::holdLimitMs);
        state.answered = true;

        {
            const std::lock_guard<std::mutex> lock (state.askersLock);
            --state.waiting;
        }

        state.lastOneOut.notify_all();
        node = "127.0.0.1";
    }

    return systemLookUp() (node, service, hints, result);
}

HeldNameLookup::HeldNameLookup()
{
    auto& state = hold();
    state.asked.reset();
    state.released.reset();
    state.answered = false;

    {
        const std::lock_guard<std::mutex> lock (state.askersLock);
        state.askers.clear();
    }

    state.holding = true;
}

HeldNameLookup::~HeldNameLookup()
{
    release();

    // The next hold starts afresh: no lookup of this one is still inside it.
    auto& state = hold();
    std::unique_lock<std::mutex> lock (state.askersLock);
    state.lastOneOut.wait_for (lock, std::chrono::milliseconds (holdLimitMs), [&state] { return state.waiting == 0; });
    state.holding = false;
}

juce::String HeldNameLookup::siteInPlaceOf (const juce::String& loopbackAddress)
{
    return loopbackAddress.replace ("127.0.0.1", hostName);
}

bool HeldNameLookup::waitUntilAsked (int timeoutMs) const
{
    return hold().asked.wait (timeoutMs);
}

int HeldNameLookup::timesAsked() const
{
    return static_cast<int> (askingThreads().size());
}

std::vector<pid_t> HeldNameLookup::askingThreads() const
{
    auto& state = hold();
    const std::lock_guard<std::mutex> lock (state.askersLock);
    return state.askers;
}

bool HeldNameLookup::hasAnswered() const
{
    return hold().answered;
}

void HeldNameLookup::release()
{
    hold().released.signal();
}
