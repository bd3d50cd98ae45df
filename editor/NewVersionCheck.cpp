#include "NewVersionCheck.h"

#include "RedirectRule.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{
    // Reads a text as a standard input stream reads integers: once a read fails, the stream stays
    // failed and every later read yields nothing.
    class IntegerReader
    {
    public:
        explicit IntegerReader (const juce::String& text) : bytes (text.toStdString()) {}

        // White space skipped, an optional sign, decimal digits; 0 when they are missing or do not
        // fit an int.
        int readInteger()
        {
            if (failed)
                return 0;

            while (position < bytes.size() && isWhiteSpace (bytes[position]))
                ++position;

            bool negative = false;
            if (position < bytes.size() && (bytes[position] == '+' || bytes[position] == '-'))
                negative = bytes[position++] == '-';

            long long magnitude = 0;
            bool anyDigit = false;

            while (position < bytes.size() && bytes[position] >= '0' && bytes[position] <= '9')
            {
                anyDigit = true;
                magnitude = magnitude * 10 + (bytes[position++] - '0');

                if (magnitude > static_cast<long long> (std::numeric_limits<int>::max()) + 1)
                    return fail();
            }

            const long long value = negative ? -magnitude : magnitude;

            if (! anyDigit || value > std::numeric_limits<int>::max())
                return fail();

            return static_cast<int> (value);
        }

        // Skips exactly one character, whatever it is.
        void skipOne()
        {
            if (failed)
                return;

            if (position >= bytes.size())
                failed = true;
            else
                ++position;
        }

    private:
        static bool isWhiteSpace (char c)
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        }

        int fail()
        {
            failed = true;
            return 0;
        }

        const std::string bytes;
        size_t position = 0;
        bool failed = false;
    };

    // What is left of the whole check's time (the millisecond counter wraps; the difference does not).
    int remainingMs (juce::uint32 checkStart)
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - checkStart;
        return elapsed >= static_cast<juce::uint32> (NewVersionCheck::checkTimeoutMs)
                   ? 0
                   : NewVersionCheck::checkTimeoutMs - static_cast<int> (elapsed);
    }
}

NewVersionCheck::NewVersionCheck (const juce::String& makerWebsite, const std::string& productIdentifier,
                                  juce::String version, std::function<void()> onNewer)
    : juce::Thread ("KOVRIN version check"),
      address (requestAddress (makerWebsite, productIdentifier)),
      builtInVersion (std::move (version)),
      onNewerVersion (std::move (onNewer))
{
    startThread();
}

NewVersionCheck::~NewVersionCheck()
{
    signalThreadShouldExit();

    {
        // A request under way stops at its next step instead of waiting for the network.
        const juce::ScopedLock sl (requestLock);
        if (request != nullptr)
            request->cancel();
    }

    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

bool NewVersionCheck::waitUntilFinished (int timeoutMs)
{
    return waitForThreadToExit (timeoutMs);
}

juce::URL NewVersionCheck::requestAddress (const juce::String& makerWebsite, const std::string& productIdentifier)
{
    return juce::URL (makerWebsite).getChildURL ("LICENSES/version.php").withParameter ("product_identifier", juce::String (productIdentifier));
}

void NewVersionCheck::parseVersion (int& major, int& minor, int& patch, const juce::String& text)
{
    IntegerReader reader (text);
    major = reader.readInteger();
    reader.skipOne();
    minor = reader.readInteger();
    reader.skipOne();
    patch = reader.readInteger();
}

bool NewVersionCheck::isNewerVersion (const juce::String& reply, const juce::String& builtIn)
{
    std::array<int, 3> remote {};
    std::array<int, 3> current {};
    parseVersion (remote[0], remote[1], remote[2], reply);
    parseVersion (current[0], current[1], current[2], builtIn);

    // Lexicographic: the first component that differs decides.
    return remote > current;
}

void NewVersionCheck::run()
{
    if (isNewVersionAvailable() && ! threadShouldExit())
        triggerAsyncUpdate();
}

void NewVersionCheck::handleAsyncUpdate()
{
    if (onNewerVersion)
        onNewerVersion();
}

bool NewVersionCheck::publishRequest (juce::WebInputStream* stream)
{
    const juce::ScopedLock sl (requestLock);

    if (stream != nullptr && threadShouldExit())
        return false;

    request = stream;
    return true;
}

bool NewVersionCheck::isNewVersionAvailable()
{
    const auto checkStart = juce::Time::getMillisecondCounter();
    auto target = address.toString (true);

    // The first request, then one more for each redirect followed.
    for (int redirects = 0; redirects <= maximumRedirects; ++redirects)
    {
        if (remainingMs (checkStart) <= 0 || threadShouldExit())
            return false;

        const auto response = fetch (target, checkStart);

        if (response.body.has_value())
            return isNewerVersion (*response.body, builtInVersion);

        if (! response.redirect.has_value())
            return false;

        target = *response.redirect;
    }

    return false;
}

NewVersionCheck::Response NewVersionCheck::fetch (const juce::String& target, juce::uint32 checkStart)
{
    // The client follows no redirect itself: each is checked here before it is followed. Its other
    // defaults stay as they are, certificate checks among them. The address goes out exactly as it
    // was built or checked, without being taken apart and encoded again.
    juce::WebInputStream stream (juce::URL::createWithoutParsing (target), false);

    // A time-out of 0 would mean none at all.
    stream.withConnectionTimeout (std::clamp (remainingMs (checkStart), 1, requestTimeoutMs)).withNumRedirectsToFollow (0);

    if (! publishRequest (&stream))
        return {};

    Response response;

    if (stream.connect (nullptr))
    {
        const int status = stream.getStatusCode();

        if (RedirectRule::isRedirect (status))
        {
            // JUCE's libcurl client (Linux) drops the first header line of an answer: a Location
            // sent first is not seen there, and the check ends as for a redirect without one.
            response.redirect = RedirectRule::target (target, stream.getResponseHeaders()["Location"]);
        }
        else if (status == 200)
        {
            // Only a 200 answer is a version: an error page may well begin with a number ("404 Not Found").
            response.body = readReply (stream, checkStart);
        }
    }

    publishRequest (nullptr);
    return response;
}

std::optional<juce::String> NewVersionCheck::readReply (juce::WebInputStream& stream, juce::uint32 checkStart)
{
    // A body announced as longer than any version text is not read at all.
    if (stream.getTotalLength() > replyLimit)
        return std::nullopt;

    // One byte beyond the limit tells an over-long body from one that fits; the rest is never read.
    // The body comes in pieces, so that one trickling in still meets the check's time limit.
    constexpr int pieceSize = 512;
    std::array<char, replyLimit + 1> body {};
    int length = 0;
    bool ended = false;

    while (length < static_cast<int> (body.size()) && ! threadShouldExit() && remainingMs (checkStart) > 0)
    {
        const int received = stream.read (body.data() + length, std::min (pieceSize, static_cast<int> (body.size()) - length));
        if (received <= 0)
        {
            ended = true;
            break;
        }

        length += received;
    }

    // A transfer that broke off (a time-out, a cancel) or a body longer than any version text is
    // no answer.
    if (! ended || stream.isError() || threadShouldExit())
        return std::nullopt;

    return juce::String::fromUTF8 (body.data(), length);
}
