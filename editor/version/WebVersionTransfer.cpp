#include "VersionTransfer.h"

#if ! JUCE_LINUX

#include "NewVersionCheck.h"

#include <algorithm>
#include <array>
#include <mutex>

// JUCE's own HTTP client, where the system's cancels return at once (Linux has its own transfer,
// CurlVersionTransfer.cpp). abort() cancels the stream under way from the aborting thread.

namespace
{
    class WebVersionTransfer final : public VersionTransfer
    {
    public:
        Response get (const juce::String& address, int timeLimitMs) override
        {
            const auto start = juce::Time::getMillisecondCounter();

            // The client follows no redirect itself, and the address goes out exactly as it was
            // built or checked, without being taken apart and encoded again. A time-out of 0 would
            // mean none at all.
            juce::WebInputStream stream (juce::URL::createWithoutParsing (address), false);
            stream.withConnectionTimeout (std::clamp (timeLimitMs, 1, NewVersionCheck::requestTimeoutMs)).withNumRedirectsToFollow (0);

            if (! publish (&stream))
                return {};

            Response response;

            if (stream.connect (nullptr))
            {
                response.status = stream.getStatusCode();
                response.location = stream.getResponseHeaders()["Location"];

                if (response.status == 200)
                    response.body = readBody (stream, start, timeLimitMs);
            }

            publish (nullptr);
            return response;
        }

        void abort() override
        {
            // The stream stays alive meanwhile: the requesting thread needs this lock to let go of it.
            const std::lock_guard<std::mutex> lock (streamLock);
            aborted = true;

            if (publishedStream != nullptr)
                publishedStream->cancel();
        }

    private:
        // Makes the stream the one an abort reaches; false once the transfer has been aborted.
        bool publish (juce::WebInputStream* stream)
        {
            const std::lock_guard<std::mutex> lock (streamLock);

            if (stream != nullptr && aborted)
                return false;

            publishedStream = stream;
            return true;
        }

        bool isAborted()
        {
            const std::lock_guard<std::mutex> lock (streamLock);
            return aborted;
        }

        std::optional<juce::String> readBody (juce::WebInputStream& stream, juce::uint32 start, int timeLimitMs)
        {
            // A body announced as longer than any version text is not read at all.
            if (stream.getTotalLength() > NewVersionCheck::replyLimit)
                return std::nullopt;

            // One byte beyond the limit tells an over-long body from one that fits; the rest is
            // never read. The body comes in pieces, so that one trickling in still meets the limit.
            constexpr int pieceSize = 512;
            std::array<char, NewVersionCheck::replyLimit + 1> body {};
            int length = 0;
            bool ended = false;

            while (length < static_cast<int> (body.size()) && ! isAborted()
                   && juce::Time::getMillisecondCounter() - start < static_cast<juce::uint32> (timeLimitMs))
            {
                const int received = stream.read (body.data() + length, std::min (pieceSize, static_cast<int> (body.size()) - length));
                if (received <= 0)
                {
                    ended = true;
                    break;
                }

                length += received;
            }

            if (! ended || stream.isError() || isAborted())
                return std::nullopt;

            return juce::String::fromUTF8 (body.data(), length);
        }

        std::mutex streamLock;
        bool aborted = false;                              // under streamLock
        juce::WebInputStream* publishedStream = nullptr;   // under streamLock
    };
}

std::unique_ptr<VersionTransfer> VersionTransfer::create()
{
    return std::make_unique<WebVersionTransfer>();
}

#endif
