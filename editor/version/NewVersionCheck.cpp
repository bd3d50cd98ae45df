#include "NewVersionCheck.h"

#include "RedirectRule.h"
#include "VersionTransfer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <mutex>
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

    std::atomic<int> runningWorkers { 0 };

    // Tells the end of one check from another's, across coordinators (a test may delete one and
    // make the next while an end is still on the message queue). Message thread only.
    std::uint64_t lastRunSerial = 0;
}

//==============================================================================
// The check's requests, on a worker thread of its own: the redirects are followed there one by
// one, and the reply text is kept for the message thread, which joins the worker once it has
// heard of its end. Nothing the worker does can wait for the network after abort().
class VersionCheckCoordinator::Run
{
public:
    Run (juce::String addressToAsk, std::uint64_t runSerial)
        : address (std::move (addressToAsk)), serial (runSerial)
    {
    }

    ~Run() { join(); }

    // Starts the worker. Without a thread there is no check: it ends at once, with no reply.
    void start()
    {
        ++runningWorkers;

        try
        {
            worker = std::thread ([this] { work(); });
        }
        catch (const std::system_error&)
        {
            --runningWorkers;
            finish();
        }
    }

    // From any thread but the worker: the transfer under way, and any later one, returns at once.
    void abort()
    {
        const std::lock_guard<std::mutex> lock (transferLock);
        aborted = true;

        if (transfer != nullptr)
            transfer->abort();
    }

    // At once after the end was reported; promptly after abort() otherwise.
    void join()
    {
        if (worker.joinable())
            worker.join();
    }

    const juce::String address;
    const std::uint64_t serial;
    const std::shared_ptr<juce::WaitableEvent> finished = std::make_shared<juce::WaitableEvent> (true);

    // The body of the version answer; written by the worker, read once it has been joined.
    std::optional<juce::String> reply;

private:
    void work()
    {
        juce::Thread::setCurrentThreadName ("KOVRIN version");

        // The client is made here, off the message thread: finding and loading libcurl takes a
        // moment the first time.
        {
            const std::lock_guard<std::mutex> lock (transferLock);
            if (! aborted)
                transfer = VersionTransfer::create();
        }

        if (transfer != nullptr)
            reply = ask();

        {
            // The client's handles go on this thread, before its end is known anywhere else.
            const std::lock_guard<std::mutex> lock (transferLock);
            transfer.reset();
        }

        finish();
        --runningWorkers;
    }

    // Reported to the message thread, unless JUCE's shutdown is aborting the check: the coordinator
    // that would hear of it is going. Posted before the end is signalled, so whoever waited for it
    // finds the answer on the message queue.
    void finish()
    {
        if (! isAborted())
            juce::MessageManager::callAsync ([runSerial = serial]
                                             {
                                                 if (auto* coordinator = VersionCheckCoordinator::getInstanceWithoutCreating())
                                                     coordinator->runEnded (runSerial);
                                             });

        finished->signal();
    }

    bool isAborted()
    {
        const std::lock_guard<std::mutex> lock (transferLock);
        return aborted;
    }

    // The first request, then one more for each redirect followed; the body of the 200 answer at
    // the end of them, if one arrives.
    std::optional<juce::String> ask()
    {
        const auto checkStart = juce::Time::getMillisecondCounter();
        auto target = address;

        for (int redirects = 0; redirects <= NewVersionCheck::maximumRedirects; ++redirects)
        {
            const int remaining = remainingMs (checkStart);
            if (remaining <= 0)
                return std::nullopt;

            const auto response = transfer->get (target, remaining);

            // Only a 200 answer is a version: an error page may well begin with a number ("404 Not Found").
            if (response.status == 200)
                return response.body;

            if (! RedirectRule::isRedirect (response.status))
                return std::nullopt;

            const auto next = RedirectRule::target (target, response.location);
            if (! next.has_value())
                return std::nullopt;

            target = *next;
        }

        return std::nullopt;
    }

    std::mutex transferLock;
    bool aborted = false;                        // under transferLock
    std::unique_ptr<VersionTransfer> transfer;   // set and reset under transferLock, on the worker
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (Run)
};

//==============================================================================
NewVersionCheck::NewVersionCheck (const juce::String& makerWebsite, const std::string& productIdentifier,
                                  juce::String version, std::function<void()> onNewer)
    : address (requestAddress (makerWebsite, productIdentifier).toString (true)),
      builtInVersion (std::move (version)),
      onNewerVersion (std::move (onNewer))
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    VersionCheckCoordinator::getInstance()->subscribe (*this);
}

NewVersionCheck::~NewVersionCheck()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (auto* coordinator = VersionCheckCoordinator::getInstanceWithoutCreating())
        coordinator->unsubscribe (*this);
}

bool NewVersionCheck::waitUntilFinished (int timeoutMs)
{
    return checkFinished != nullptr && checkFinished->wait (timeoutMs);
}

int NewVersionCheck::runningThreads()
{
    return runningWorkers;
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
JUCE_IMPLEMENT_SINGLETON (VersionCheckCoordinator)

VersionCheckCoordinator::VersionCheckCoordinator() = default;

VersionCheckCoordinator::~VersionCheckCoordinator()
{
    // The plug-in is going: its module may be unloaded next. Nothing on the worker waits for the
    // network once it is aborted, so this join returns at once. A name lookup libcurl had begun is
    // left to libcurl's own thread, in libcurl's code, which stays loaded.
    if (run != nullptr)
    {
        run->abort();
        run->join();
        run.reset();
    }

    jassert (NewVersionCheck::runningThreads() == 0);
    clearSingletonInstance();
}

void VersionCheckCoordinator::subscribe (NewVersionCheck& check)
{
    waiting.push_back (&check);

    if (run == nullptr)
        startRun (check.address);
    else if (run->address == check.address)
        check.checkFinished = run->finished;
}

void VersionCheckCoordinator::unsubscribe (NewVersionCheck& check)
{
    // The check under way goes on: another editor may open and join it before it ends.
    waiting.erase (std::remove (waiting.begin(), waiting.end(), &check), waiting.end());
}

void VersionCheckCoordinator::startRun (const juce::String& address)
{
    run = std::make_unique<Run> (address, ++lastRunSerial);

    for (auto* check : waiting)
        if (check->address == address)
            check->checkFinished = run->finished;

    run->start();
}

void VersionCheckCoordinator::runEnded (std::uint64_t serial)
{
    if (run == nullptr || run->serial != serial)
        return;

    // The worker's last step was to report this.
    run->join();
    const auto address = run->address;
    const auto reply = run->reply;
    run.reset();

    // Each check is taken off the list before it hears the answer, so one destroyed meanwhile is
    // never reached.
    for (;;)
    {
        const auto next = std::find_if (waiting.begin(), waiting.end(), [&address] (auto* check) { return check->address == address; });
        if (next == waiting.end())
            break;

        auto* check = *next;
        waiting.erase (next);

        if (reply.has_value() && check->onNewerVersion != nullptr && NewVersionCheck::isNewerVersion (*reply, check->builtInVersion))
            check->onNewerVersion();
    }

    if (! waiting.empty())
        startRun (waiting.front()->address);
}
