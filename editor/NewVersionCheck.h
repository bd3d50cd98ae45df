#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Asks the maker's version service once whether a newer release of the product exists: a GET of
// the version path with the product's identifier in the query, on a thread of its own, so the
// editor opens at once. It follows the site as a browser would, up to five redirects, each checked
// before it is followed (never from https down to http), and reads the first three integers of a
// 200 answer of at most a few kilobytes that arrives within the time limits. The answer reaches the
// message thread only when it names a newer version.
//
// Destroying the check (the editor closes) never waits for the network. It drops any answer not
// yet delivered, even one already posted to the message thread, and a request still under way is
// cancelled on a thread of its own: the HTTP client's cancel waits for the transfer's current step,
// a name lookup among them. AbandonedVersionChecks keeps that request until its threads have ended.
//
// Made and destroyed on the message thread (or with it locked, as a plug-in's editor is).
class NewVersionCheck
{
public:
    // A version text is a few bytes, which a site may pad; a longer body is some other page.
    static constexpr int replyLimit = 4096;
    static constexpr int maximumRedirects = 5;
    // Each request gives up on a connection or a transfer stalled this long (the usual HTTP client
    // default); the whole check, redirects included, ends after the second limit.
    static constexpr int requestTimeoutMs = 30000;
    static constexpr int checkTimeoutMs = 60000;

    // Starts the request at once. onNewerVersion runs on the message thread, at most once, and
    // never once the check has been destroyed.
    NewVersionCheck (const juce::String& makerWebsite, const std::string& productIdentifier, juce::String builtInVersion,
                     std::function<void()> onNewerVersion);
    ~NewVersionCheck();

    // Waits up to timeoutMs for the request to end (-1: for as long as it takes); true once it
    // has. An answer it found is then waiting on the message queue.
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

    // The threads of checks, running or abandoned, that have not yet done their work: none once
    // every check has been destroyed and AbandonedVersionChecks has waited for them.
    static int runningThreads();

    // The request and its threads, which outlive an abandoned check.
    class Request;

private:
    // Whom an answer is for, shared with every answer posted to the message thread.
    struct Receiver;

    const std::shared_ptr<Receiver> receiver;
    std::unique_ptr<Request> request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewVersionCheck)
};

// The requests of checks destroyed while they were still under way, each already being cancelled.
// Those that have ended are let go when another check starts or is abandoned, so nothing wakes up
// for them in between. JUCE deletes the keeper when it shuts down, once the last instance of the
// plug-in has gone and before the module can be unloaded; it then waits for the threads of the
// requests it still keeps, so that none runs the module's code afterwards.
//
// Used on the message thread (or with it locked), where checks are made and destroyed.
class AbandonedVersionChecks : private juce::DeletedAtShutdown
{
public:
    AbandonedVersionChecks();
    ~AbandonedVersionChecks() override;

    void keep (std::unique_ptr<NewVersionCheck::Request> request);
    void letGoOfEnded();

    size_t size() const noexcept { return requests.size(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (AbandonedVersionChecks, false)

private:
    std::vector<std::unique_ptr<NewVersionCheck::Request>> requests;

    JUCE_DECLARE_NON_COPYABLE (AbandonedVersionChecks)
};
