#include "VersionTransfer.h"

#if JUCE_LINUX

#include "NewVersionCheck.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

// libcurl driven through its multi interface on the check's worker thread, which sleeps in
// curl_multi_poll until the transfer has something to do, its next time-out, or a wake-up from
// abort(). JUCE's own client could not be abandoned: its cancel waits for libcurl to remove the
// transfer, which joins libcurl's resolver thread while a name lookup is under way, and its loop
// sees a cancel only at its next time-out. With CURLOPT_QUICK_EXIT, libcurl (7.87 and later)
// detaches a resolver thread still waiting for a name instead of joining it; that thread finishes
// the lookup, then frees what it holds and ends, all in libcurl's code. So libcurl must outlive
// this module: it is opened with RTLD_NODELETE and stays loaded for the rest of the process, and
// no callback of ours is ever given to it that its resolver thread could call (the header and
// body callbacks run only inside curl_multi_perform, on the worker).

namespace
{
    // The libcurl functions the check calls, looked up at run time as JUCE looks up its own, so
    // the module still loads where libcurl is missing.
    struct Curl
    {
        decltype (&curl_version_info) versionInfo = nullptr;
        decltype (&curl_global_init) globalInit = nullptr;
        decltype (&curl_easy_init) easyInit = nullptr;
        decltype (&curl_easy_setopt) setOption = nullptr;
        decltype (&curl_easy_getinfo) getInfo = nullptr;
        decltype (&curl_easy_cleanup) easyCleanup = nullptr;
        decltype (&curl_multi_init) multiInit = nullptr;
        decltype (&curl_multi_add_handle) addHandle = nullptr;
        decltype (&curl_multi_remove_handle) removeHandle = nullptr;
        decltype (&curl_multi_perform) perform = nullptr;
        decltype (&curl_multi_poll) poll = nullptr;
        decltype (&curl_multi_wakeup) wakeUp = nullptr;
        decltype (&curl_multi_info_read) readInfo = nullptr;
        decltype (&curl_multi_cleanup) multiCleanup = nullptr;

        juce::String userAgent;

        // Null where there is no libcurl, or none whose transfers can be abandoned at once: older
        // than 7.87 (no quick exit), or looking names up on the calling thread. Such a system gets
        // no check rather than one that could hold up unloading.
        static const Curl* get()
        {
            static const auto loaded = load();
            return loaded.get();
        }

    private:
        template <typename Function>
        static bool find (void* library, Function& function, const char* name)
        {
            function = reinterpret_cast<Function> (dlsym (library, name));
            return function != nullptr;
        }

        static std::unique_ptr<Curl> load()
        {
            // Never closed: RTLD_NODELETE keeps it whatever else opens and closes it (JUCE's own
            // client among them).
            void* library = nullptr;
            for (auto* name : { "libcurl.so.4", "libcurl.so" })
                if ((library = dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) != nullptr)
                    break;

            if (library == nullptr)
                return nullptr;

            auto curl = std::make_unique<Curl>();

            if (! (find (library, curl->versionInfo, "curl_version_info") && find (library, curl->globalInit, "curl_global_init")
                   && find (library, curl->easyInit, "curl_easy_init") && find (library, curl->setOption, "curl_easy_setopt")
                   && find (library, curl->getInfo, "curl_easy_getinfo") && find (library, curl->easyCleanup, "curl_easy_cleanup")
                   && find (library, curl->multiInit, "curl_multi_init") && find (library, curl->addHandle, "curl_multi_add_handle")
                   && find (library, curl->removeHandle, "curl_multi_remove_handle") && find (library, curl->perform, "curl_multi_perform")
                   && find (library, curl->poll, "curl_multi_poll") && find (library, curl->wakeUp, "curl_multi_wakeup")
                   && find (library, curl->readInfo, "curl_multi_info_read") && find (library, curl->multiCleanup, "curl_multi_cleanup")))
                return nullptr;

            const auto* info = curl->versionInfo (CURLVERSION_NOW);
            constexpr unsigned int firstWithQuickExit = 0x075700; // 7.87.0

            // Its global set-up must be safe to run beside another user of libcurl in the host.
            const auto required = static_cast<int> (CURL_VERSION_ASYNCHDNS | CURL_VERSION_THREADSAFE);

            if (info == nullptr || info->version_num < firstWithQuickExit || (info->features & required) != required)
                return nullptr;

            // Never undone: libcurl stays loaded, and a resolver thread may still be using it.
            if (curl->globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
                return nullptr;

            // What JUCE's client sent, so the service sees the same requests as before.
            curl->userAgent = juce::String ("curl/") + info->version;
            return curl;
        }
    };

    class CurlVersionTransfer final : public VersionTransfer
    {
    public:
        CurlVersionTransfer (const Curl& functions, CURLM* multiHandle) : curl (functions), multi (multiHandle) {}

        ~CurlVersionTransfer() override { curl.multiCleanup (multi); }

        Response get (const juce::String& address, int timeLimitMs) override
        {
            Response response;
            CURL* const easy = curl.easyInit();

            if (easy == nullptr)
                return response;

            Exchange exchange { curl, easy };

            if (setOptions (easy, address, timeLimitMs, exchange) && curl.addHandle (multi, easy) == CURLM_OK)
            {
                if (const auto result = run (easy))
                    response = exchange.response (*result);

                // A name lookup still under way is left to libcurl's resolver thread (quick exit).
                curl.removeHandle (multi, easy);
            }

            curl.easyCleanup (easy);
            return response;
        }

        void abort() override
        {
            aborted = true;
            curl.wakeUp (multi);
        }

    private:
        // What one request has received so far: its last answer head and the body of a 200 answer.
        struct Exchange
        {
            const Curl& curl;
            CURL* const easy;

            bool headComplete = false;
            juce::String location;
            std::string body;
            bool bodyRefused = false;

            Response response (CURLcode result) const
            {
                Response answer;
                long status = 0;

                if (curl.getInfo (easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || ! headComplete)
                    return answer;

                answer.status = static_cast<int> (status);
                answer.location = location;

                // A transfer that broke off (a time-out, a server that hung up) or a body longer
                // than any version text is no answer.
                if (status == 200 && result == CURLE_OK && ! bodyRefused)
                    answer.body = juce::String::fromUTF8 (body.data(), static_cast<int> (body.size()));

                return answer;
            }

            size_t receiveHeader (const char* data, size_t length)
            {
                const auto line = juce::String::fromUTF8 (data, static_cast<int> (length));

                if (line.startsWith ("HTTP/"))
                {
                    // A new answer begins (after an interim one such as 100 Continue).
                    headComplete = false;
                    location.clear();
                }
                else if (line.trim().isEmpty())
                {
                    headComplete = true;
                }
                else if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Location"))
                {
                    location = line.fromFirstOccurrenceOf (":", false, false).trim();
                }

                return length;
            }

            // Only a 200 answer's body is read; returning less than was given ends the transfer.
            size_t receiveBody (const char* data, size_t length)
            {
                long status = 0;
                curl.getInfo (easy, CURLINFO_RESPONSE_CODE, &status);
                if (status != 200)
                    return 0;

                // A body announced as longer than any version text is not read at all; one byte
                // beyond the limit tells an over-long body from one that fits.
                curl_off_t announced = -1;
                curl.getInfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);

                if (announced > NewVersionCheck::replyLimit || body.size() + length > static_cast<size_t> (NewVersionCheck::replyLimit))
                {
                    bodyRefused = true;
                    return 0;
                }

                body.append (data, length);
                return length;
            }

            static size_t headerCallback (char* data, size_t size, size_t count, void* exchange)
            {
                return static_cast<Exchange*> (exchange)->receiveHeader (data, size * count);
            }

            static size_t bodyCallback (char* data, size_t size, size_t count, void* exchange)
            {
                return static_cast<Exchange*> (exchange)->receiveBody (data, size * count);
            }
        };

        bool setOptions (CURL* easy, const juce::String& address, int timeLimitMs, Exchange& exchange) const
        {
            const auto setLong = [&] (CURLoption option, long value) { return curl.setOption (easy, option, value) == CURLE_OK; };
            const auto setText = [&] (CURLoption option, const char* value) { return curl.setOption (easy, option, value) == CURLE_OK; };

            using Callback = size_t (*) (char*, size_t, size_t, void*);
            const auto setCallback = [&] (CURLoption function, Callback callback, CURLoption data)
            {
                return curl.setOption (easy, function, callback) == CURLE_OK && curl.setOption (easy, data, static_cast<void*> (&exchange)) == CURLE_OK;
            };

            // No redirect is followed here: each is checked before it is followed. Certificate
            // checks keep libcurl's defaults (on); proxies come from the environment, as before. A
            // version text is a few bytes, so the per-request limit bounds the whole request and
            // libcurl keeps no timer but that one (a stall check would wake the worker every second).
            return setText (CURLOPT_URL, address.toRawUTF8())
                && setText (CURLOPT_PROTOCOLS_STR, "http,https")
                && setLong (CURLOPT_FOLLOWLOCATION, 0L)
                && setLong (CURLOPT_NOSIGNAL, 1L)
                && setLong (CURLOPT_QUICK_EXIT, 1L)
                && setText (CURLOPT_USERAGENT, curl.userAgent.toRawUTF8())
                && setLong (CURLOPT_TIMEOUT_MS, std::min (timeLimitMs, NewVersionCheck::requestTimeoutMs))
                && setCallback (CURLOPT_HEADERFUNCTION, &Exchange::headerCallback, CURLOPT_HEADERDATA)
                && setCallback (CURLOPT_WRITEFUNCTION, &Exchange::bodyCallback, CURLOPT_WRITEDATA);
        }

        // The transfer's result once it has ended; nothing when it was aborted first.
        std::optional<CURLcode> run (CURL* easy)
        {
            while (! aborted)
            {
                int running = 0;
                if (curl.perform (multi, &running) != CURLM_OK)
                    return CURLE_FAILED_INIT;

                int queued = 0;
                while (const auto* message = curl.readInfo (multi, &queued))
                    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                        return message->data.result;

                if (running == 0)
                    return CURLE_FAILED_INIT;

                // libcurl shortens the wait to its own next time-out.
                curl.poll (multi, nullptr, 0, NewVersionCheck::checkTimeoutMs, nullptr);
            }

            return std::nullopt;
        }

        const Curl& curl;
        CURLM* const multi;
        std::atomic<bool> aborted { false };
    };
}

std::unique_ptr<VersionTransfer> VersionTransfer::create()
{
    const auto* curl = Curl::get();
    if (curl == nullptr)
        return nullptr;

    auto* multi = curl->multiInit();
    if (multi == nullptr)
        return nullptr;

    return std::make_unique<CurlVersionTransfer> (*curl, multi);
}

#endif
