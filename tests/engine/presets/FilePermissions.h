#pragma once

#include <juce_core/juce_core.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread's file permissions are enforced as for an ordinary user, also
// when the tests run as root: root's capabilities to override file modes are taken out of the
// thread's effective set (they stay permitted, so the destructor puts them back). A read-only file
// or folder then refuses writes as it does on a user's machine.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced()
    {
        if (! read (saved))
            return;

        auto reduced = saved;
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            reduced[capability / 32].effective &= ~(1u << (capability % 32));

        changed = write (reduced);
    }

    ~FilePermissionsEnforced()
    {
        if (changed)
            write (saved);
    }

private:
    using Sets = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

    struct Data
    {
        Sets sets {};
        __user_cap_data_struct& operator[] (int i) { return sets[i]; }
    };

    static bool read (Data& data)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        return ::syscall (SYS_capget, &header, data.sets) == 0;
    }

    static bool write (Data& data)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        return ::syscall (SYS_capset, &header, data.sets) == 0;
    }

    Data saved;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (FilePermissionsEnforced)
};

// Marks a file or folder read-only for as long as it lives.
class ScopedReadOnly
{
public:
    explicit ScopedReadOnly (const juce::File& target) : file (target) { file.setReadOnly (true); }
    ~ScopedReadOnly() { file.setReadOnly (false); }

private:
    const juce::File file;

    JUCE_DECLARE_NON_COPYABLE (ScopedReadOnly)
};
