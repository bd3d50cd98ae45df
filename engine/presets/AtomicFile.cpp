#include "AtomicFile.h"
#include "WindowsHeaders.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
   #if ! JUCE_WINDOWS
    juce::Result failure (int error)
    {
        return juce::Result::fail (juce::String (std::strerror (error)).toLowerCase());
    }

    // write() may take fewer bytes than asked (a file-size limit or a full disk is reached
    // part-way, a signal arrives): the rest is written again until it fails outright.
    bool writeAll (int descriptor, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto n = ::write (descriptor, data, size);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            data += n;
            size -= static_cast<size_t> (n);
        }

        return true;
    }
   #endif
}

namespace AtomicFile
{
    juce::Result replace (const juce::File& target, const juce::File& temporary, const void* data, size_t size)
    {
       #if JUCE_WINDOWS
        {
            juce::FileOutputStream stream (temporary);
            if (! stream.openedOk())
                return juce::Result::fail (stream.getStatus().getErrorMessage().toLowerCase());

            const bool written = stream.write (data, size);
            stream.flush();

            if (! written || stream.getStatus().failed() || stream.getPosition() != static_cast<juce::int64> (size))
            {
                const auto status = stream.getStatus();
                temporary.deleteFile();
                return juce::Result::fail (status.failed() ? status.getErrorMessage().toLowerCase()
                                                           : juce::String ("the file could not be written"));
            }
        }

        // One rename over the target, whether or not it exists yet: the file system keeps either
        // the old file or the new one under the name, never neither (JUCE's moveFileTo deletes the
        // target first). Write-through returns only once the rename is on the disk.
        if (temporary.getSize() != static_cast<juce::int64> (size)
            || ! ::MoveFileExW (temporary.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        {
            temporary.deleteFile();
            return juce::Result::fail ("the file could not be replaced");
        }

        return juce::Result::ok();
       #else
        return replace (target.getFullPathName().toRawUTF8(), temporary.getFullPathName().toRawUTF8(), data, size);
       #endif
    }

   #if ! JUCE_WINDOWS
    juce::Result replace (const char* target, const char* temporary, const void* data, size_t size)
    {
        // Created here and now, never an existing file (or a link someone left in its place).
        const int descriptor = ::open (temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return failure (errno);

        int error = 0;
        if (! writeAll (descriptor, static_cast<const char*> (data), size) || ::fsync (descriptor) != 0)
            error = errno;

        // Some file systems report a failed write only when the file is closed.
        if (::close (descriptor) != 0 && error == 0)
            error = errno;

        if (error != 0)
        {
            ::unlink (temporary);
            return failure (error);
        }

        if (::rename (temporary, target) != 0)
        {
            ::unlink (temporary);
            return juce::Result::fail ("the file could not be replaced");
        }

        return juce::Result::ok();
    }
   #endif
}
