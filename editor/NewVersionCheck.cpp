#include "NewVersionCheck.h"

#include "RedirectRule.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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

    std::atomic<int> runningCheckThreads { 0 };

    // A thread of a check, counted until its work is done; an empty thread when the system has
    // none to give.
    template <typename Work>
    std::thread startCheckThread (const char* name, Work work)
    {
        ++runningCheckThreads;

        try
        {
            return std::thread ([name, work]
                                {
                                    juce::Thread::setCurrentThreadName (name);
                                    work();
                                    --runningCheckThreads;
                                });
        }
        catch (const std::system_error&)
        {
            --runningCheckThreads;
            return {};
        }
    }
}

struct NewVersionCheck::Receiver
{
    // Read and cleared only on the message thread (or with it locked), so an answer delivered
    // there either finds it or finds it gone.
    std::function<void()> onNewerVersion;
};

// The request runs on a thread of its own. A check abandoned while the request is under way starts
// a second thread that cancels it; whoever destroys the request joins both.
class NewVersionCheck::Request
{
public:
    Request (juce::URL requestAddress, juce::String builtInVersion, std::shared_ptr<Receiver> answerTo);
    ~Request();

    bool waitUntilFinished (int timeoutMs) const { return finished.wait (timeoutMs); }

    // The check is being destroyed: no answer is posted from now on. True when the request has
    // already ended; otherwise it is being cancelled and must be kept until hasEnded().
    bool abandon();

    // Both threads have done their work: destroying the request no longer waits.
    bool hasEnded() const { return finished.wait (0) && cancelEnded; }

private:
    // What one request found: the body of a 200 answer, or where a redirect that may be followed
    // leads; neither for anything else.
    struct Response
    {
        std::optional<juce::String> body;
        std::optional<juce::String> redirect;
    };

    // On the request's thread.
    void check();
    bool isNewVersionAvailable();
    Response fetch (const juce::String& target, juce::uint32 checkStart);
    std::optional<juce::String> readReply (juce::WebInputStream& stream, juce::uint32 checkStart);

    // Makes the stream the one a cancel reaches; false once the check has been abandoned.
    bool publishStream (juce::WebInputStream* stream);

    // On the cancelling thread.
    void cancel();

    const juce::URL address;
    const juce::String builtInVersion;
    const std::shared_ptr<Receiver> receiver;

    std::atomic<bool> abandoned { false };
    juce::WaitableEvent finished { true };  // the request's thread has done its work
    std::atomic<bool> cancelEnded { true }; // no cancelling thread, or it has done its work

    std::mutex streamLock;
    juce::WebInputStream* publishedStream = nullptr; // under streamLock

    std::thread requestThread;
    std::thread cancelThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Request)
};

NewVersionCheck::NewVersionCheck (const juce::String& makerWebsite, const std::string& productIdentifier,
                                  juce::String version, std::function<void()> onNewer)
    : receiver (std::make_shared<Receiver> (Receiver { std::move (onNewer) })),
      request (std::make_unique<Request> (requestAddress (makerWebsite, productIdentifier), std::move (version), receiver))
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (auto* keeper = AbandonedVersionChecks::getInstanceWithoutCreating())
        keeper->letGoOfEnded();
}

NewVersionCheck::~NewVersionCheck()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Nothing reaches whoever made the check from here on, not even an answer already posted.
    receiver->onNewerVersion = nullptr;

    if (! request->abandon())
        AbandonedVersionChecks::getInstance()->keep (std::move (request));
}

bool NewVersionCheck::waitUntilFinished (int timeoutMs)
{
    return request->waitUntilFinished (timeoutMs);
}

int NewVersionCheck::runningThreads()
{
    return runningCheckThreads;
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

//==============================================================================
NewVersionCheck::Request::Request (juce::URL requestAddress, juce::String version, std::shared_ptr<Receiver> answerTo)
    : address (std::move (requestAddress)),
      builtInVersion (std::move (version)),
      receiver (std::move (answerTo))
{
    requestThread = startCheckThread ("KOVRIN version", [this] { check(); });

    // Without a thread there is no check.
    if (! requestThread.joinable())
        finished.signal();
}

NewVersionCheck::Request::~Request()
{
    // At once for a request that has ended; only when JUCE shuts down can one still be on its way
    // out of a cancel.
    for (auto* thread : { &cancelThread, &requestThread })
        if (thread->joinable())
            thread->join();
}

bool NewVersionCheck::Request::abandon()
{
    abandoned = true;

    if (finished.wait (0))
        return true;

    cancelEnded = false;
    cancelThread = startCheckThread ("KOVRIN cancel", [this] { cancel(); });

    // Without a thread to cancel it, the request still ends at its time limits.
    if (! cancelThread.joinable())
        cancelEnded = true;

    return false;
}

void NewVersionCheck::Request::cancel()
{
    {
        // A request under way stops at the client's next step; the stream stays alive meanwhile,
        // as the request's thread needs this lock to let go of it.
        const std::lock_guard<std::mutex> lock (streamLock);
        if (publishedStream != nullptr)
            publishedStream->cancel();
    }

    cancelEnded = true;
}

void NewVersionCheck::Request::check()
{
    // Posted, never called from here: the message thread runs it, where the check's destructor
    // clears the receiver's callback.
    if (isNewVersionAvailable() && ! abandoned)
    {
        juce::MessageManager::callAsync ([answerTo = receiver]
                                         {
                                             if (answerTo->onNewerVersion != nullptr)
                                                 answerTo->onNewerVersion();
                                         });
    }

    finished.signal();
}

bool NewVersionCheck::Request::publishStream (juce::WebInputStream* stream)
{
    const std::lock_guard<std::mutex> lock (streamLock);

    // The check is abandoned before its cancelling thread starts: a stream published after that
    // thread has looked is refused here instead.
    if (stream != nullptr && abandoned)
        return false;

    publishedStream = stream;
    return true;
}

bool NewVersionCheck::Request::isNewVersionAvailable()
{
    const auto checkStart = juce::Time::getMillisecondCounter();
    auto target = address.toString (true);

    // The first request, then one more for each redirect followed.
    for (int redirects = 0; redirects <= maximumRedirects; ++redirects)
    {
        if (remainingMs (checkStart) <= 0 || abandoned)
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

NewVersionCheck::Request::Response NewVersionCheck::Request::fetch (const juce::String& target, juce::uint32 checkStart)
{
    // The client follows no redirect itself: each is checked here before it is followed. Its other
    // defaults stay as they are, certificate checks among them. The address goes out exactly as it
    // was built or checked, without being taken apart and encoded again.
    juce::WebInputStream stream (juce::URL::createWithoutParsing (target), false);

    // A time-out of 0 would mean none at all.
    stream.withConnectionTimeout (std::clamp (remainingMs (checkStart), 1, requestTimeoutMs)).withNumRedirectsToFollow (0);

    if (! publishStream (&stream))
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

    publishStream (nullptr);
    return response;
}

std::optional<juce::String> NewVersionCheck::Request::readReply (juce::WebInputStream& stream, juce::uint32 checkStart)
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

    while (length < static_cast<int> (body.size()) && ! abandoned && remainingMs (checkStart) > 0)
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
    if (! ended || stream.isError() || abandoned)
        return std::nullopt;

    return juce::String::fromUTF8 (body.data(), length);
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (AbandonedVersionChecks)

AbandonedVersionChecks::AbandonedVersionChecks() = default;

AbandonedVersionChecks::~AbandonedVersionChecks()
{
    // The plug-in is going: its module may be unloaded next. Every request here was cancelled when
    // it was abandoned, so this waits only for the client's step under way, and only this once.
    requests.clear();
    jassert (NewVersionCheck::runningThreads() == 0);

    clearSingletonInstance();
}

void AbandonedVersionChecks::keep (std::unique_ptr<NewVersionCheck::Request> request)
{
    letGoOfEnded();
    requests.push_back (std::move (request));
}

void AbandonedVersionChecks::letGoOfEnded()
{
    for (auto it = requests.begin(); it != requests.end();)
        it = (*it)->hasEnded() ? requests.erase (it) : std::next (it);
}
