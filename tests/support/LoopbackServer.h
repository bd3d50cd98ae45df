#pragma once

// Plain-HTTP stand-ins for the maker's version service, on 127.0.0.1 only: the editor's tests and
// benchmarks point the new-version check at these, so nothing ever leaves the machine.

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Loopback
{
    // A TCP socket bound to an ephemeral port of 127.0.0.1; listening when asked to, with a queue
    // of backlog connections waiting to be accepted.
    inline int openSocket (bool listening, int& port, int backlog = 8)
    {
        const int handle = ::socket (AF_INET, SOCK_STREAM, 0);

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address));

        socklen_t length = sizeof (address);
        ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);

        if (listening)
            ::listen (handle, backlog);

        return handle;
    }

    // A TCP connection to a port of 127.0.0.1, which the kernel completes while the port's queue
    // has room, whether or not anyone accepts it.
    inline int connectTo (int port)
    {
        const int handle = ::socket (AF_INET, SOCK_STREAM, 0);

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons (static_cast<uint16_t> (port));
        ::connect (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address));

        return handle;
    }

    inline juce::String addressOf (int port)
    {
        return "http://127.0.0.1:" + juce::String (port);
    }

    // Waits up to timeoutMs for the socket to have something to read (or to be closed by its peer).
    inline bool readable (int handle, int timeoutMs)
    {
        pollfd entry { handle, POLLIN, 0 };
        return ::poll (&entry, 1, timeoutMs) > 0;
    }
}

// A port of 127.0.0.1 that is ours but takes no connections: every request to it is refused at
// once. The editor tests that are not about the version check open their editors against it.
class RefusingLoopbackPort
{
public:
    RefusingLoopbackPort() : handle (Loopback::openSocket (false, port)) {}
    ~RefusingLoopbackPort() { ::close (handle); }

    juce::String address() const { return Loopback::addressOf (port); }

private:
    int port = 0;
    const int handle;
};

// A plain-HTTP server on 127.0.0.1 that gives every request the same reply, or the reply for the
// path asked, or (silent) accepts the connection and never says a word, or (held) keeps its reply
// until the test releases it. It records each request's first line, and tells when a silent
// connection has been closed by the client. A silent server that the client never leaves gives up
// after silenceLimitMs and closes the connection itself, so code that waits for the client's
// own time-out fails a test instead of hanging it.
class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        juce::String reason = "OK";
        std::string body;
        juce::String extraHeaders; // whole lines, each ending in CR LF
        bool silent = false;
        bool held = false; // sent only once releaseReplies() has been called
    };

    static constexpr int silenceLimitMs = 20000;

    // The reply for a request target (its path and query, "/LICENSES/version.php?...").
    using Replies = std::function<Reply (const juce::String& target)>;

    explicit LoopbackHttpServer (Reply replyToGive)
        : LoopbackHttpServer ([replyToGive] (const juce::String&) { return replyToGive; })
    {
    }

    explicit LoopbackHttpServer (Replies repliesToGive)
        : replies (std::move (repliesToGive)),
          listener (Loopback::openSocket (true, port)),
          thread ([this] { serve(); })
    {
    }

    ~LoopbackHttpServer()
    {
        running = false;
        thread.join();
        ::close (listener);
    }

    juce::String address() const { return Loopback::addressOf (port); }

    std::vector<juce::String> requestLines() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requests;
    }

    // Waits until a client has connected, until its request has arrived whole; for a silent
    // server, then until it has gone.
    bool waitForConnection (int timeoutMs) { return connected.wait (timeoutMs); }
    bool waitForRequest (int timeoutMs) { return requestReceived.wait (timeoutMs); }
    bool waitForClientToLeave (int timeoutMs) { return clientLeft.wait (timeoutMs); }

    // For held replies: sends them from now on.
    void releaseReplies() { repliesReleased.signal(); }

    // A silent connection was closed by the server, at its limit, not by the client.
    bool hasGivenUp() const { return gaveUp; }

private:
    // One connection at a time, polling now and then so the destructor is never kept waiting.
    void serve()
    {
        while (running)
        {
            if (! Loopback::readable (listener, 20))
                continue;

            const int client = ::accept (listener, nullptr, nullptr);
            if (client < 0)
                continue;

            connected.signal();
            const auto requestLine = readRequestHead (client).upToFirstOccurrenceOf ("\r\n", false, false);

            {
                const std::lock_guard<std::mutex> lock (mutex);
                requests.push_back (requestLine);
            }

            requestReceived.signal();

            const auto reply = replies (requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false));

            if (reply.silent)
            {
                waitForClose (client);
            }
            else
            {
                while (reply.held && running && ! repliesReleased.wait (20))
                {
                }

                answer (client, reply);
            }

            ::close (client);
        }
    }

    juce::String readRequestHead (int client)
    {
        std::string head;
        char buffer[1024];

        while (running && head.find ("\r\n\r\n") == std::string::npos && head.size() < 16384)
        {
            if (! Loopback::readable (client, 20))
                continue;

            const auto received = ::recv (client, buffer, sizeof (buffer), 0);
            if (received <= 0)
                break;

            head.append (buffer, static_cast<size_t> (received));
        }

        return juce::String (head);
    }

    void answer (int client, const Reply& reply)
    {
        const auto head = "HTTP/1.1 " + juce::String (reply.status) + " " + reply.reason + "\r\n"
                        + "Content-Type: text/plain\r\n"
                        + "Content-Length: " + juce::String (static_cast<juce::int64> (reply.body.size())) + "\r\n"
                        + "Connection: close\r\n" + reply.extraHeaders + "\r\n";

        // The client may hang up before it has read everything (an over-long body): no SIGPIPE.
        const auto text = head.toStdString() + reply.body;
        size_t sent = 0;

        while (running && sent < text.size())
        {
            const auto result = ::send (client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (result <= 0)
                break;

            sent += static_cast<size_t> (result);
        }
    }

    void waitForClose (int client)
    {
        char buffer[256];
        const auto start = juce::Time::getMillisecondCounter();

        while (running)
        {
            if (juce::Time::getMillisecondCounter() - start >= static_cast<juce::uint32> (silenceLimitMs))
            {
                gaveUp = true;
                return;
            }

            if (! Loopback::readable (client, 20))
                continue;

            if (::recv (client, buffer, sizeof (buffer), 0) <= 0)
            {
                clientLeft.signal();
                return;
            }
        }
    }

    const Replies replies;
    int port = 0;
    const int listener;
    std::atomic<bool> running { true };
    mutable std::mutex mutex;
    std::vector<juce::String> requests;
    juce::WaitableEvent connected { true };
    juce::WaitableEvent requestReceived { true };
    juce::WaitableEvent clientLeft { true };
    juce::WaitableEvent repliesReleased { true };
    std::atomic<bool> gaveUp { false };
    std::thread thread;
};

// A port of 127.0.0.1 that listens but whose queue of connections waiting to be accepted is full
// (one of its own, never accepted): the kernel drops every further connection request, so a
// client's connect neither completes nor fails, as on a network that loses packets, until the
// client gives up. The port lets go after holdLimitMs, or when the test says so: it closes, and
// the client's next attempt is refused.
class UnansweredConnectPort
{
public:
    static constexpr int holdLimitMs = 20000;

    UnansweredConnectPort()
    {
        // A backlog of 0 keeps one connection waiting; this one fills it.
        listener = Loopback::openSocket (true, port, 0);
        filler = Loopback::connectTo (port);

        holder = std::thread ([this]
                              {
                                  gaveUp = ! released.wait (holdLimitMs);
                                  ::close (listener);
                              });
    }

    ~UnansweredConnectPort()
    {
        release();
        holder.join();
        ::close (filler);
    }

    juce::String address() const { return Loopback::addressOf (port); }

    // Waits until a client's connection request to the port is pending and has been dropped at
    // least once (the kernel's table of TCP sockets shows it in SYN-SENT, sent again), so the client
    // has settled down to wait; checks every few milliseconds.
    bool waitForDroppedConnectAttempt (int timeoutMs) const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        while (! hasRetriedConnect())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    // The port let go at its limit, not because the test released it.
    bool hasGivenUp() const { return gaveUp; }

    void release() { released.signal(); }

private:
    bool hasRetriedConnect() const
    {
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt ...": the remote
        // address in hex as the kernel stores it (127.0.0.1 is 0100007F here) with the port in hex,
        // state 02 for SYN-SENT, and how often the request was sent again. Read as a stream: the
        // kernel gives its files no length, which JUCE's file reading trusts.
        const auto remote = (juce::String ("0100007F:") + juce::String::toHexString (port).paddedLeft ('0', 4).toUpperCase()).toStdString();
        std::ifstream table ("/proc/net/tcp");

        for (std::string line; std::getline (table, line);)
        {
            std::istringstream fields (line);
            std::string slot, local, remoteAddress, state, queues, timer, retransmits;
            if (fields >> slot >> local >> remoteAddress >> state >> queues >> timer >> retransmits && remoteAddress == remote
                && state == "02" && std::stoul (retransmits, nullptr, 16) > 0)
                return true;
        }

        return false;
    }

    int port = 0;
    int listener = -1;
    int filler = -1;
    juce::WaitableEvent released { true };
    std::atomic<bool> gaveUp { false };
    std::thread holder;
};
