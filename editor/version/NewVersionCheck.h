#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Asks the maker's version service whether a newer release of the product exists: a GET of the
// version path with the product's identifier in the query, on a worker thread, so the editor opens
// at once. It follows the site as a browser would, up to five redirects, each checked before it is
// followed (never from https down to http), and reads the first three integers of a 200 answer of
// at most a few kilobytes that arrives within the time limits. The answer reaches the message
// thread only when it names a newer version.
//
// One check is in flight per process, however many editors open: a check made while another for
// the same address is under way joins it and gets its answer (VersionCheckCoordinator). Destroying
// the check (the editor closes) only drops its interest: it never waits and never starts a thread,
// and no answer reaches it afterwards, not even one already posted to the message thread.
//
// Made and destroyed on the message thread (or with it locked, as a plug-in's editor is).
class NewVersionCheck
{
public:
    // A version text is a few bytes, which a site may pad; a longer body is some other page.
    static constexpr int replyLimit = 4096;
    static constexpr int maximumRedirects = 5;
    // Each request gives up after this long (the usual HTTP client default; where the client is
    // JUCE's own, on a connection or a transfer stalled this long); the whole check, redirects
    // included, ends after the second limit.
    static constexpr int requestTimeoutMs = 30000;
    static constexpr int checkTimeoutMs = 60000;

    // Asks at once, or joins the check under way. onNewerVersion runs on the message thread, at
    // most once, and never once the check has been destroyed.
    NewVersionCheck (const juce::String& makerWebsite, const std::string& productIdentifier, juce::String builtInVersion,
                     std::function<void()> onNewerVersion);
    ~NewVersionCheck();

    // Waits up to timeoutMs for the check this one asked or joined to end (-1: for as long as it
    // takes); true once it has. An answer it found is then waiting on the message queue. False at
    // once while it still waits for a check of another address to end before its own can begin.
    bool waitUntilFinished (int timeoutMs);

    // The version path under the site, with the product's identifier as the query.
    static juce::URL requestAddress (const juce::String& makerWebsite, const std::string& productIdentifier);

    // Reads three integers separated by single characters of any kind, as a standard stream reads
    // integers (leading white space, an optional sign). A component that is missing or cannot be
    // read is 0, and so is every component after it.
    static void parseVersion (int& major, int& minor, int& patch, const juce::String& text);

    // Whether the reply names a higher version than the built-in one, compared component by
    // component as numbers.
    static bool isNewerVersion (const juce::String& reply, const juce::String& builtInVersion);

    // The worker threads of checks that are still running the module's code: at most one, and none
    // once JUCE has shut down.
    static int runningThreads();

private:
    friend class VersionCheckCoordinator;

    const juce::String address;
    const juce::String builtInVersion;
    const std::function<void()> onNewerVersion;

    // Signalled when the check this one waits for has ended; null until that check has begun.
    std::shared_ptr<juce::WaitableEvent> checkFinished;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewVersionCheck)
};

// The process's one check in flight and the checks waiting for its answer. A check whose editors
// have all closed runs on to its own end (bounded by the time limits) rather than being cancelled,
// so editors opened and closed in quick succession never pile up requests; its answer then reaches
// no one. Checks of another address (a test's own server) wait until it ends, then the next begins.
//
// JUCE deletes the coordinator when it shuts down, once the last instance of the plug-in has gone
// and before the module can be unloaded: it aborts the check under way, which returns at once
// whatever the network is doing, and joins its worker thread, so no thread of ours runs the
// module's code afterwards.
//
// Used on the message thread (or with it locked), where checks are made and destroyed.
class VersionCheckCoordinator : private juce::DeletedAtShutdown
{
public:
    VersionCheckCoordinator();
    ~VersionCheckCoordinator() override;

    // Whether a check is under way (its worker has not yet reported its end to the message thread).
    bool isChecking() const noexcept { return run != nullptr; }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (VersionCheckCoordinator, false)

private:
    friend class NewVersionCheck;

    // One check's work on its worker thread.
    class Run;

    void subscribe (NewVersionCheck& check);
    void unsubscribe (NewVersionCheck& check);

    void startRun (const juce::String& address);
    void runEnded (std::uint64_t serial);

    std::unique_ptr<Run> run;
    // The checks still waiting for an answer, in the order they asked.
    std::vector<NewVersionCheck*> waiting;

    JUCE_DECLARE_NON_COPYABLE (VersionCheckCoordinator)
};
