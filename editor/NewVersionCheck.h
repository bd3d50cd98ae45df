#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <string>

// Asks the maker's version service once whether a newer release of the product exists: one GET of
// the version path with the product's identifier in the query, on a thread of its own, so the
// editor opens at once. A reply counts only when it is a 200 answer, arrives whole within the time
// limits and is no longer than a version text can be; redirects are not followed. The answer
// reaches the message thread only when it names a newer version. Destroying the check cancels the
// request and joins its thread, and drops an answer that has not been delivered yet.
class NewVersionCheck : private juce::Thread,
                        private juce::AsyncUpdater
{
public:
    // A version text is a few bytes; a longer body is some other page.
    static constexpr int replyLimit = 64;
    static constexpr int connectionTimeoutMs = 5000;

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

    // The request and the comparison, on the check's thread.
    bool isNewVersionAvailable();
    std::optional<juce::String> readReply (juce::WebInputStream& stream);

    // Makes the stream the one the destructor cancels; false when the check is already ending.
    bool publishRequest (juce::WebInputStream* stream);

    const juce::URL address;
    const juce::String builtInVersion;
    const std::function<void()> onNewerVersion;

    juce::CriticalSection requestLock;
    juce::WebInputStream* request = nullptr; // under requestLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewVersionCheck)
};
