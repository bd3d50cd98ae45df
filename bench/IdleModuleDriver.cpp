// What a loaded module costs while nothing happens: the built module is loaded through its VST3
// interface by the lean DAW engine, its editor closed and no audio running, and left alone for a
// while. The driver then reports, for every thread of the process but its own main thread (all of
// them the module's: its message thread, JUCE's timer thread, ...), the processor time used and
// how often the thread woke up (voluntary and involuntary context switches), per second:
//   KovrinIdleDriver [seconds] [instances]
// Nothing in the module should run while it idles; the message thread in particular waits for a
// message, a window event or its exit request.

#include "LeanVst3Plugin.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
    struct ThreadFigures
    {
        std::string name;
        double cpuSeconds = 0.0;
        long long contextSwitches = 0;
    };

    std::string readFile (const std::string& path)
    {
        std::ifstream in (path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Processor time from schedstat (nanoseconds) where the kernel keeps it, otherwise from the
    // clock ticks of stat (utime and stime, the 14th and 15th fields).
    double cpuSecondsOf (const std::string& task)
    {
        std::istringstream schedstat (readFile (task + "/schedstat"));
        unsigned long long nanoseconds = 0;
        if (schedstat >> nanoseconds)
            return static_cast<double> (nanoseconds) * 1.0e-9;

        const auto stat = readFile (task + "/stat");
        const auto afterName = stat.rfind (')');
        if (afterName == std::string::npos)
            return 0.0;

        std::istringstream fields (stat.substr (afterName + 2));
        std::string field;
        unsigned long long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14)
                ticks += std::strtoull (field.c_str(), nullptr, 10);

        return static_cast<double> (ticks) / static_cast<double> (sysconf (_SC_CLK_TCK));
    }

    long long contextSwitchesOf (const std::string& task)
    {
        std::istringstream status (readFile (task + "/status"));
        long long total = 0;
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atoll (line.substr (line.find (':') + 1).c_str());
        return total;
    }

    std::string nameOf (const std::string& task)
    {
        auto name = readFile (task + "/comm");
        while (! name.empty() && name.back() == '\n')
            name.pop_back();
        return name;
    }

    std::map<int, ThreadFigures> sampleThreads()
    {
        std::map<int, ThreadFigures> threads;
        const int self = static_cast<int> (getpid());

        // JUCE's name for the plug-in's message thread is longer than the kernel keeps, so the
        // thread keeps the program's name.
        const auto programName = nameOf ("/proc/self");

        if (auto* folder = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (folder))
            {
                const int tid = std::atoi (entry->d_name);
                if (tid <= 0 || tid == self)
                    continue;

                const std::string task = std::string ("/proc/self/task/") + entry->d_name;
                auto name = nameOf (task);
                if (name == programName)
                    name = "message thread";

                threads[tid] = { name, cpuSecondsOf (task), contextSwitchesOf (task) };
            }

            closedir (folder);
        }

        return threads;
    }
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    const int instances = argc > 2 ? std::atoi (argv[2]) : 1;
    if (seconds <= 0.0 || instances <= 0)
    {
        std::fprintf (stderr, "usage: %s [seconds] [instances]\n", argv[0]);
        return 2;
    }

    std::vector<std::unique_ptr<LeanVst3Plugin>> plugins;
    for (int i = 0; i < instances; ++i)
    {
        juce::String error;
        plugins.push_back (LeanVst3Plugin::load (juce::File (KOVRIN_FLANGER_VST3), {}, error));
        if (plugins.back() == nullptr)
        {
            std::fprintf (stderr, "the module did not load: %s\n", error.toRawUTF8());
            return 1;
        }
    }

    // Whatever loading set in motion (the first timer ticks, the window system's set-up) settles
    // before the measurement starts.
    std::this_thread::sleep_for (std::chrono::seconds (1));

    const auto before = sampleThreads();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto after = sampleThreads();
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    std::printf ("%d instance(s), editor closed, %.1f s idle\n", instances, elapsed);
    std::printf ("%-18s %10s %14s\n", "thread", "cpu %", "wake-ups/s");

    double totalCpu = 0.0;
    double totalWakeUps = 0.0;
    for (const auto& [tid, end] : after)
    {
        const auto found = before.find (tid);
        if (found == before.end())
            continue;

        const double cpu = 100.0 * (end.cpuSeconds - found->second.cpuSeconds) / elapsed;
        const double wakeUps = static_cast<double> (end.contextSwitches - found->second.contextSwitches) / elapsed;
        totalCpu += cpu;
        totalWakeUps += wakeUps;
        std::printf ("%-18s %10.3f %14.1f\n", end.name.c_str(), cpu, wakeUps);
    }

    std::printf ("%-18s %10.3f %14.1f\n", "all module threads", totalCpu, totalWakeUps);
    return 0;
}
