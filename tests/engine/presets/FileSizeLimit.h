#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>

// While it lives, no file this process writes may grow beyond the given size: a write past it
// fails with EFBIG (the signal the system would send instead is ignored), as a quota or a full
// disk refuses a write part-way.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
        : previousHandler (std::signal (SIGXFSZ, SIG_IGN))
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        auto limited = saved;
        limited.rlim_cur = bytes;
        applied = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isApplied() const { return applied; }

private:
    rlimit saved {};
    bool applied = false;
    void (*previousHandler) (int);

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};
