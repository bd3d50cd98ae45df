// The new-version check as a DAW meets it, through the built module's plain VST3 interface: the
// editor's view attached with the host's run loop, closed, the instance released (the module's
// last, which shuts the module's JUCE down) and the module unloaded, while a stand-in network holds
// the check up. The module asks the maker's real site; libcurl sends that request through the proxy
// the environment names, which here is the stand-in, so nothing leaves the machine.

#include "FlangerModule.h"
#include "LeanVst3Plugin.h"
#include "ModuleFactoryInfo.h"
#include "NetworkHolds.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    // libcurl reads its proxy from the environment as a transfer begins: set before the module's
    // check can begin, the suite's own put back once no check of the module can be running.
    class ScopedProxy
    {
    public:
        explicit ScopedProxy (const juce::String& proxy)
        {
            for (const auto* name : { "https_proxy", "HTTPS_PROXY" })
            {
                const auto* value = std::getenv (name);
                saved.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
                ::setenv (name, proxy.toRawUTF8(), 1);
            }
        }

        ~ScopedProxy()
        {
            for (const auto& [name, value] : saved)
            {
                if (value.has_value())
                    ::setenv (name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv (name.c_str());
            }
        }

    private:
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    };

    // The check's worker names itself so; a thread that libcurl starts from it (its resolver)
    // inherits the name.
    const juce::String workerName = "KOVRIN version";

    // Read as a stream: the kernel gives its files no length, which JUCE's file reading trusts.
    std::string readKernelFile (const juce::File& file)
    {
        std::ifstream in (file.getFullPathName().toStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<pid_t> threadsNamed (const juce::String& name)
    {
        std::vector<pid_t> threads;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (juce::String (readKernelFile (task.getChildFile ("comm"))).trimEnd() == name)
                threads.push_back (static_cast<pid_t> (task.getFileName().getIntValue()));

        return threads;
    }

    // Threads of the check that may still run the module's code: named as its worker, and not one
    // of the lookups the stand-in holds (those wait in libcurl's resolver thread).
    std::vector<pid_t> checkThreadsOutsideTheHold (const NetworkHold& hold)
    {
        auto threads = threadsNamed (workerName);
        const auto held = hold.threadsHeld();
        threads.erase (std::remove_if (threads.begin(), threads.end(),
                                       [&held] (pid_t t) { return std::find (held.begin(), held.end(), t) != held.end(); }),
                       threads.end());
        return threads;
    }

    // Once the instance has gone, only lookups the stand-in holds may be left. A resolver thread
    // libcurl had just started may still be on its way into the hold: checks every few
    // milliseconds until it is there.
    ::testing::AssertionResult onlyHeldLookupsRemain (const NetworkHold& hold)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (HeldNameLookup::holdLimitMs);

        for (;;)
        {
            const auto left = checkThreadsOutsideTheHold (hold);
            if (left.empty())
                return ::testing::AssertionSuccess();

            if (juce::Time::getMillisecondCounter() >= deadline)
                return ::testing::AssertionFailure() << left.size() << " thread(s) of the check outside the hold";

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    bool isMapped (const juce::File& library)
    {
        return readKernelFile (juce::File ("/proc/self/maps")).find (library.getFullPathName().toStdString()) != std::string::npos;
    }

    // Checks every few milliseconds until none of the threads exists any more.
    bool waitUntilEnded (const std::vector<pid_t>& threads, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        const auto exists = [] (pid_t t) { return juce::File ("/proc/self/task/" + juce::String (t)).isDirectory(); };

        while (std::any_of (threads.begin(), threads.end(), exists))
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    std::unique_ptr<LeanVst3Plugin> loadLean()
    {
        // Nothing else in the program may hold the module, or unloading it would leave it mapped.
        EXPECT_FALSE (isMapped (ModuleFactoryInfo::findLibrary (flangerBundle())));

        juce::String error;
        auto plugin = LeanVst3Plugin::load (flangerBundle(), {}, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    // The module is gone; a lookup the stand-in still held ends now, in libcurl's code, and its
    // thread runs to its end without the module.
    void unloadAndLetGo (LeanVst3Plugin& plugin, NetworkHold& hold)
    {
        const auto library = ModuleFactoryInfo::findLibrary (flangerBundle());

        plugin.unloadModule();
        EXPECT_FALSE (hold.hasGivenUp());
        EXPECT_FALSE (isMapped (library));

        const auto held = hold.threadsHeld();
        hold.letGo();
        EXPECT_TRUE (waitUntilEnded (held, HeldNameLookup::holdLimitMs));
    }
}

// Releasing the last instance returns while the stand-in still holds the check, whether the editor
// was closed right after it opened or while the check was held; no thread of the check is left
// running the module's code, and the module unloads.
TEST (HostVersionCheck, ReleaseAndUnloadReturnWhileTheNetworkHoldsTheCheck)
{
    for (const bool waitForTheHold : { false, true })
    {
        for (const auto& makeHold : networkHolds())
        {
            const auto hold = makeHold();
            SCOPED_TRACE (juce::String (hold->what()) + (waitForTheHold ? ", closed while held" : ", closed right after opening"));
            const ScopedProxy proxy (hold->address());

            auto plugin = loadLean();
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (plugin->openEditor());

            if (waitForTheHold)
                ASSERT_TRUE (hold->waitUntilHolding (20000));

            plugin->closeEditor();
            plugin->releaseInstance();

            EXPECT_FALSE (hold->hasGivenUp());
            EXPECT_TRUE (onlyHeldLookupsRemain (*hold));

            unloadAndLetGo (*plugin, *hold);
        }
    }
}

// Editors opened and closed again and again while the name server holds the first one's lookup
// share that one check: one lookup, one worker; releasing the instance still returns at once.
TEST (HostVersionCheck, EditorsOpenedAndClosedManyTimesShareOneCheck)
{
    HeldLookupHold hold;
    const ScopedProxy proxy (hold.address());

    auto plugin = loadLean();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->openEditor());
    ASSERT_TRUE (hold.waitUntilHolding (20000));
    plugin->closeEditor();

    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE (plugin->openEditor());
        plugin->closeEditor();
    }

    EXPECT_EQ (hold.heldLookup().timesAsked(), 1);
    EXPECT_EQ (checkThreadsOutsideTheHold (hold).size(), 1u);

    plugin->releaseInstance();
    EXPECT_FALSE (hold.hasGivenUp());
    EXPECT_TRUE (onlyHeldLookupsRemain (hold));

    unloadAndLetGo (*plugin, hold);
}
