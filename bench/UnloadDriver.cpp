// How long a DAW's thread waits when it lets the plug-in go while the editor's new-version check is
// held up by the network. The built module is loaded through its plain VST3 interface by the lean
// DAW engine, its editor opened (the host's run loop running it) for a while and closed, and then
// the instance is released (the module's last: JUCE shuts down) and the module unloaded, each step
// timed:
//   KovrinUnloadDriver <condition> [--bundle <.vst3>] [--open-ms 1500] [--cycles 50] [--wait-for-check-threads]
// Conditions, all on this machine alone:
//   lookup   the name server does not answer: the first name server of /etc/resolv.conf must be a
//            loopback address, where the driver opens a UDP port 53 that never answers; run it in a
//            mount namespace of its own whose resolv.conf says so (bench/unload-figures.sh does)
//   silent   a proxy (the environment's https_proxy) that accepts the connection and never answers
//   connect  a proxy whose connection requests are never answered (its accept queue is full)
//   cycles   as lookup, with the editor opened and closed again --cycles times before the release
// With --wait-for-check-threads the driver waits after the unload until no thread named as the
// check's worker is left (libcurl's resolver thread inherits the name) and reports when the last
// one ended, so a lookup still held when the module went ends while the process lives on (run it
// once against a module built with AddressSanitizer).

#include "LeanVst3Plugin.h"
#include "tests/support/LoopbackServer.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    // A TCP socket of 127.0.0.1 that listens: with a queue of 16 it takes connections (the kernel
    // completes them) but nobody ever accepts or answers them; with a queue of 0 filled by one of
    // its own, the kernel drops every further connection request.
    struct ProxyStandIn
    {
        explicit ProxyStandIn (bool acceptsConnections)
            : listener (Loopback::openSocket (true, port, acceptsConnections ? 16 : 0)),
              filler (acceptsConnections ? -1 : Loopback::connectTo (port))
        {
        }

        ~ProxyStandIn()
        {
            ::close (listener);
            if (filler >= 0)
                ::close (filler);
        }

        int port = 0;
        const int listener;
        const int filler;
    };

    // A UDP port 53 on the first name server of resolv.conf, which must be a loopback address: it
    // receives the queries and never answers them.
    struct SilentNameServer
    {
        SilentNameServer()
        {
            std::ifstream resolvConf ("/etc/resolv.conf");
            juce::String server;
            for (std::string text; std::getline (resolvConf, text) && server.isEmpty();)
                if (const auto line = juce::String (text).trim(); line.startsWith ("nameserver"))
                    server = line.fromFirstOccurrenceOf ("nameserver", false, false).trim();

            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons (53);

            if (::inet_pton (AF_INET, server.toRawUTF8(), &address.sin_addr) != 1 || (ntohl (address.sin_addr.s_addr) >> 24) != 127)
            {
                error = "the first name server of /etc/resolv.conf (" + server + ") is not a loopback address";
                return;
            }

            handle = ::socket (AF_INET, SOCK_DGRAM, 0);
            if (::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
                error = "cannot open UDP port 53 on " + server;
        }

        ~SilentNameServer()
        {
            if (handle >= 0)
                ::close (handle);
        }

        int handle = -1;
        juce::String error;
    };

    void setProxy (const char* value)
    {
        for (const auto* name : { "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        {
            if (value != nullptr)
                ::setenv (name, value, 1);
            else
                ::unsetenv (name);
        }
    }

    int threadsNamed (const std::string& name)
    {
        int count = 0;
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            // Read as a stream: the kernel gives its files no length, which JUCE's file reading trusts.
            std::ifstream comm (task.getChildFile ("comm").getFullPathName().toStdString());
            std::string threadName;
            if (std::getline (comm, threadName) && threadName == name)
                ++count;
        }

        return count;
    }

    juce::String optionValue (const juce::StringArray& args, const juce::String& option, const juce::String& fallback)
    {
        const int index = args.indexOf (option);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto condition = args.isEmpty() ? juce::String() : args[0];
    if (! juce::StringArray { "lookup", "silent", "connect", "cycles" }.contains (condition))
    {
        std::fprintf (stderr, "usage: KovrinUnloadDriver lookup|silent|connect|cycles [--bundle <.vst3>] [--open-ms 1500] "
                              "[--cycles 50] [--wait-for-check-threads]\n");
        return 2;
    }

    const juce::File bundle (optionValue (args, "--bundle", KOVRIN_FLANGER_VST3));
    const int openMs = optionValue (args, "--open-ms", "1500").getIntValue();
    const int cycles = condition == "cycles" ? optionValue (args, "--cycles", "50").getIntValue() : 0;

    std::unique_ptr<SilentNameServer> nameServer;
    std::unique_ptr<ProxyStandIn> proxy;

    if (condition == "lookup" || condition == "cycles")
    {
        // No proxy: libcurl looks the maker's site up itself.
        nameServer = std::make_unique<SilentNameServer>();
        if (nameServer->error.isNotEmpty())
        {
            std::fprintf (stderr, "%s\n", nameServer->error.toRawUTF8());
            return 1;
        }

        setProxy (nullptr);
    }
    else
    {
        proxy = std::make_unique<ProxyStandIn> (condition == "silent");
        setProxy (("http://127.0.0.1:" + juce::String (proxy->port)).toRawUTF8());
    }

    juce::String error;
    auto plugin = LeanVst3Plugin::load (bundle, {}, error);
    if (plugin == nullptr || ! plugin->openEditor())
    {
        std::fprintf (stderr, "cannot load the module or open its editor: %s\n", error.toRawUTF8());
        return 1;
    }

    plugin->runEditorLoopUntil ([] { return false; }, openMs);

    auto start = Clock::now();
    plugin->closeEditor();
    double closeMs = millisecondsSince (start);

    for (int i = 0; i < cycles; ++i)
    {
        plugin->openEditor();
        start = Clock::now();
        plugin->closeEditor();
        closeMs = std::max (closeMs, millisecondsSince (start));
    }

    const int checkThreads = threadsNamed ("KOVRIN version") + threadsNamed ("KOVRIN cancel");

    start = Clock::now();
    plugin->releaseInstance();
    const double releaseMs = millisecondsSince (start);

    start = Clock::now();
    plugin->unloadModule();
    const double unloadMs = millisecondsSince (start);

    std::printf ("%s\teditor open %d ms, %d more open/close cycles\tclose (longest) %.1f ms\tcheck threads before the release %d\t"
                 "release %.1f ms\tunload %.1f ms\n",
                 condition.toRawUTF8(), openMs, cycles, closeMs, checkThreads, releaseMs, unloadMs);

    if (args.contains ("--wait-for-check-threads"))
    {
        start = Clock::now();
        while (threadsNamed ("KOVRIN version") > 0 && millisecondsSince (start) < 120000.0)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        std::printf ("threads named as the check's worker ended %.1f ms after the unload; %d left\n",
                     millisecondsSince (start), threadsNamed ("KOVRIN version"));
    }

    std::fflush (stdout);
    return 0;
}
