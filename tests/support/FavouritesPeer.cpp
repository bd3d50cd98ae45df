// One instance of the flanger in a process of its own, for the tests of what instances in several
// processes share. It reads one command per line on its standard input and answers each with "ok"
// (or "gone" for a preset it does not have) once done:
//   mark NAME / unmark NAME   sets or takes away the mark of the preset NAME (factory or user), as
//                             a click on its star does, without writing anything
//   save                      writes the instance's changes, as the browser does after a click
//   pending                   answers "yes" when the instance holds changes not written yet, else "no"
//   gated save                answers "armed", waits for one byte on descriptor 3 (the gate the
//                             test opens for all peers at once), saves, and answers "ok START END":
//                             when the save began and ended, in nanoseconds of the system's
//                             monotonic clock, which every process shares
//   gated release             answers "armed", waits for one byte on descriptor 3 as "gated save"
//                             does, then does what "release" does, answering "ok START END" as
//                             "gated save" does
//   mark each                 marks the factory presets one by one in list order, each saved until
//                             it is written, answering "saved NAME" after each write and "ok" at
//                             the end
//   limit file size BYTES     no file this process writes may grow beyond BYTES: a write past it
//                             fails (EFBIG) instead of ending the process; "none" lifts the limit
//   hold lock / free lock     takes the settings file's lock, as another process's write does,
//                             and lets it go
//   release                   destroys the instance, as a host releasing it does, and exits
// The home folder comes from HOME, as for the instances of the tests.

#include "engine/presets/PresetSettings.h"
#include "engine/flanger/FlangerProcessor.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    long long monotonicNanoseconds()
    {
        timespec now {};
        ::clock_gettime (CLOCK_MONOTONIC, &now);
        return static_cast<long long> (now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

    Preset* presetNamed (PluginProcessor& processor, const juce::String& name)
    {
        Preset* found = nullptr;
        for (auto& preset : processor.presets)
            if (preset->name == name)
                found = preset.get();

        return found;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<FlangerProcessor>();
    int heldLock = -1;
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline (std::cin, line))
    {
        const juce::String command (line);
        const auto verb = command.upToFirstOccurrenceOf (" ", false, false);
        const auto name = command.fromFirstOccurrenceOf (" ", false, false);

        if (verb == "mark" && name == "each")
        {
            for (auto& preset : processor->presets)
            {
                if (preset->isUser || preset->group == nullptr || preset->favourite)
                    continue;

                preset->setFavourite (true);
                while (processor->presetStore.hasFavouriteChanges())
                    processor->saveFavourites();

                std::cout << "saved " << preset->name << std::endl;
            }
        }
        else if (verb == "mark" || verb == "unmark")
        {
            auto* found = presetNamed (*processor, name);
            if (found == nullptr)
            {
                std::cout << "gone" << std::endl;
                continue;
            }

            found->setFavourite (verb == "mark");
        }
        else if (verb == "save")
        {
            processor->saveFavourites();
        }
        else if (verb == "pending")
        {
            std::cout << (processor->presetStore.hasFavouriteChanges() ? "yes" : "no") << std::endl;
            continue;
        }
        else if (verb == "gated")
        {
            std::cout << "armed" << std::endl;
            char byte = 0;
            if (::read (3, &byte, 1) != 1)
                return 1;

            const auto start = monotonicNanoseconds();
            if (name == "release")
                processor.reset();
            else
                processor->saveFavourites();
            const auto end = monotonicNanoseconds();

            std::cout << "ok " << start << " " << end << std::endl;
            if (name == "release")
                return 0;
            continue;
        }
        else if (verb == "limit")
        {
            // The soft limit only, so that "none" can lift it again.
            const auto bytes = name.fromLastOccurrenceOf (" ", false, false);
            rlimit limit {};
            ::getrlimit (RLIMIT_FSIZE, &limit);
            limit.rlim_cur = bytes == "none" ? limit.rlim_max : static_cast<rlim_t> (bytes.getLargeIntValue());
            std::signal (SIGXFSZ, SIG_IGN);
            if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                return 1;
        }
        else if (verb == "hold")
        {
            const auto lockFile = PresetSettings::lockLocation (processor->settingsFileLocation());
            heldLock = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (heldLock < 0 || ::flock (heldLock, LOCK_EX) != 0)
                return 1;
        }
        else if (verb == "free")
        {
            ::close (heldLock);
            heldLock = -1;
        }
        else if (verb == "release")
        {
            processor.reset();
            std::cout << "ok" << std::endl;
            return 0;
        }

        std::cout << "ok" << std::endl;
    }

    return 0;
}
