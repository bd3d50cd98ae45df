#pragma once

// Stand-ins for a network that holds a version check up, each on the loopback only: a name server
// that does not answer (HeldNameLookup), a server that accepts the connection and never answers,
// and a connection request that is never answered (UnansweredConnectPort). Each holds until the
// test lets go or its hang guard gives up, and tells which of the two happened, so a test can
// assert an ordering (the code under test returned while the hold was still on) instead of a time.

#include "HeldNameLookup.h"
#include "LoopbackServer.h"

#include <functional>
#include <memory>
#include <vector>

class NetworkHold
{
public:
    virtual ~NetworkHold() = default;

    virtual const char* what() const = 0;

    // Where a client is sent to be held: a site, or a proxy (http, with a port).
    virtual juce::String address() const = 0;

    // The client has reached the hold and waits there: its lookup has begun, its request has
    // arrived, its connection request was dropped and is being sent again.
    virtual bool waitUntilHolding (int timeoutMs) = 0;

    // The hold ended at its hang guard's limit rather than through letGo().
    virtual bool hasGivenUp() const = 0;

    virtual void letGo() = 0;

    // The client's threads the hold keeps waiting in code of its own (a name lookup's).
    virtual std::vector<pid_t> threadsHeld() const { return {}; }
};

class HeldLookupHold final : public NetworkHold
{
public:
    const char* what() const override { return "a name server that does not answer"; }
    juce::String address() const override { return HeldNameLookup::siteInPlaceOf (refusing.address()); }
    bool waitUntilHolding (int timeoutMs) override { return lookup.waitUntilAsked (timeoutMs); }
    bool hasGivenUp() const override { return lookup.hasAnswered() && ! letGoCalled; }
    void letGo() override { letGoCalled = true; lookup.release(); }
    std::vector<pid_t> threadsHeld() const override { return lookup.askingThreads(); }

    const HeldNameLookup& heldLookup() const { return lookup; }

private:
    // Once the lookup is let go, the name leads to a port that refuses at once.
    RefusingLoopbackPort refusing;
    HeldNameLookup lookup;
    bool letGoCalled = false;
};

class SilentServerHold final : public NetworkHold
{
public:
    const char* what() const override { return "a server that accepts the connection and never answers"; }
    juce::String address() const override { return server.address(); }
    bool waitUntilHolding (int timeoutMs) override { return server.waitForRequest (timeoutMs); }
    bool hasGivenUp() const override { return server.hasGivenUp(); }
    void letGo() override {}

    LoopbackHttpServer& loopbackServer() { return server; }

private:
    static LoopbackHttpServer::Reply silence()
    {
        LoopbackHttpServer::Reply reply;
        reply.silent = true;
        return reply;
    }

    LoopbackHttpServer server { silence() };
};

class UnansweredConnectHold final : public NetworkHold
{
public:
    const char* what() const override { return "a connection request that is never answered"; }
    juce::String address() const override { return port.address(); }
    bool waitUntilHolding (int timeoutMs) override { return port.waitForDroppedConnectAttempt (timeoutMs); }
    bool hasGivenUp() const override { return port.hasGivenUp(); }
    void letGo() override { port.release(); }

private:
    UnansweredConnectPort port;
};

// One of each, made afresh for each use.
inline std::vector<std::function<std::unique_ptr<NetworkHold>()>> networkHolds()
{
    return {
        [] { return std::unique_ptr<NetworkHold> (std::make_unique<HeldLookupHold>()); },
        [] { return std::unique_ptr<NetworkHold> (std::make_unique<SilentServerHold>()); },
        [] { return std::unique_ptr<NetworkHold> (std::make_unique<UnansweredConnectHold>()); },
    };
}
