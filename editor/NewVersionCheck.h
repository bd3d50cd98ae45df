#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <string>

// Asks the maker's version service once whether a newer release of the product exists: a GET of
// the version path with the product's identifier in the query, on a thread of its own, so the
// editor opens at once. It follows the site as a browser would, up to five redirects, each checked
// before it is followed (never from https down to http), and reads the first three integers of a
// 200 answer of at most a few kilobytes that arrives within the time limits. The answer reaches the
// message thread only when it names a newer version. Destroying the check cancels the request and
// joins its thread, and drops an answer that has not been delivered yet.
class NewVersionCheck : private juce::Thread,
                        private juce::AsyncUpdater
{
public:
    // A version text is a few bytes, which a site may pad; a longer body is some other page.
    static constexpr int replyLimit = 4096;
    static constexpr int maximumRedirects = 5;
    // Each request gives up on a connection or a transfer stalled this long (the usual HTTP client
    // default); the whole check, redirects included, ends after the second limit.
    static constexpr int requestTimeoutMs = 30000;
    static constexpr int checkTimeoutMs = 60000;

    // Starts the request at once. onNewerVersion runs on the message thread, at most once.
    NewVersionCheck (const juce::String& makerWebsite, const std::string& productIdentifier, juce::String builtInVersion,
                     std::function<void()> onNewerVersion);
    ~NewVersionCheck() override;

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

private:
    void run() override;
    void handleAsyncUpdate() override;

    // What one request found: the body of a 200 answer, or where a redirect that may be followed
    // leads; neither for anything else.
    struct Response
    {
        std::optional<juce::String> body;
        std::optional<juce::String> redirect;
    };

    // The requests and the comparison, on the check's thread.
    bool isNewVersionAvailable();
    Response fetch (const juce::String& target, juce::uint32 checkStart);
    std::optional<juce::String> readReply (juce::WebInputStream& stream, juce::uint32 checkStart);

    // Makes the stream the one the destructor cancels; false when the check is already ending.
    bool publishRequest (juce::WebInputStream* stream);

    const juce::URL address;
    const juce::String builtInVersion;
    const std::function<void()> onNewerVersion;

    juce::CriticalSection requestLock;
    juce::WebInputStream* request = nullptr; // under requestLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewVersionCheck)
};
