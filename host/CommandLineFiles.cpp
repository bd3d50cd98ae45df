/*
 * Checks, reads and writes files named on the command line with POSIX calls on the raw path bytes,
 * and turns each failure into a one-line reason that shows the path through printable.
 * outputRefusal decides whether a path may be written. replace then writes through AtomicFile to a
 * fresh name that temporaryBeside picks in the target's folder. openRegularFile refuses anything
 * but a regular file, and readFile reads the whole of one through readAt. Only workingFolder and
 * moduleFile make juce::Files, and workingFolder only after its path passes the UTF-8 check.
 */
#include "CommandLineFiles.h"

#include "engine/presets/AtomicFile.h"
#include "engine/presets/PresetInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The system's text for an errno value.
    std::string reason (int error)
    {
        return std::strerror (error);
    }

    // The folder a path names its file in: "." for a bare name.
    std::string folderOf (const std::string& path)
    {
        // Examples: "out/a.wav" gives "out", "/a.wav" gives "/", and "a.wav" gives ".".
        const auto slash = path.find_last_of ('/');
        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? "/" : path.substr (0, slash);
    }

    // A name in the folder that nothing has yet (or one the folder refuses, for the write to
    // report).
    std::string temporaryBeside (const std::string& path)
    {
        std::random_device seed;
        std::mt19937 random (seed());

        for (;;)
        {
            char name[40];
            // Eight hex digits from the generator; the leading slash joins the name to the folder,
            // and the name itself starts with a dot.
            std::snprintf (name, sizeof (name), "/.kovrin-host-%08x.tmp", static_cast<unsigned> (random()));
            auto candidate = folderOf (path) + name;

            struct stat existing {};
            // lstat rather than stat, so a dangling link still counts as taken. Any failure ends
            // the search, not only a missing name, and the later write then reports a folder that
            // cannot be examined.
            if (::lstat (candidate.c_str(), &existing) != 0)
                return candidate;
        }
    }
}

namespace CommandLineFiles
{
    bool isUtf8 (const std::string& bytes)
    {
        return PresetInput::isStrictUtf8 (bytes.data(), bytes.size());
    }

    std::string printable (const std::string& bytes)
    {
        std::string result;
        const auto* const end = bytes.data() + bytes.size();

        // Example: the bytes 'a', 0xFF, 'b' give "a\xffb". 0xFF starts no valid sequence, so it is
        // escaped and the walk moves on by one byte.
        for (const auto* p = bytes.data(); p < end;)
        {
            uint32_t codePoint = 0;
            if (const auto length = PresetInput::utf8SequenceAt (p, end, codePoint); length > 0)
            {
                result.append (p, length);
                p += length;
                continue;
            }

            char escaped[5];
            std::snprintf (escaped, sizeof (escaped), "\\x%02x", static_cast<unsigned char> (*p++));
            result += escaped;
        }

        return result;
    }

    std::string outputRefusal (const std::string& output, const std::vector<std::string>& inputs)
    {
        if (output.empty())
            return "the output path is empty";

        const auto name = printable (output);
        struct stat target {};

        if (::stat (output.c_str(), &target) != 0)
        {
            // Any failure other than a missing name, such as no permission on the folder or a loop
            // of links, refuses the path with the system's reason.
            if (errno != ENOENT)
                return "cannot write " + name + ": " + reason (errno);

            // A new name: its folder must be there ("new/" names a folder, not a file).
            struct stat folder {};
            if (output.back() == '/')
                return "cannot write " + name + ": it names a folder";

            // A missing folder, or a file where the folder should be, refuses the name: "a/b"
            // needs "a" to be a folder.
            if (::stat (folderOf (output).c_str(), &folder) != 0 || ! S_ISDIR (folder.st_mode))
                return "cannot write " + name + ": there is no folder " + printable (folderOf (output));

            return {};
        }

        // From here the name exists. stat follows links, so a link is judged by what it points at.
        if (S_ISDIR (target.st_mode))
            return "cannot write " + name + ": it is a folder";

        if (! S_ISREG (target.st_mode))
            return "cannot write " + name + ": it is not a regular file (a device, a pipe or a socket)";

        // No write permission at all refuses even root, who could write it anyway.
        if ((target.st_mode & 0222) == 0 || ::access (output.c_str(), W_OK) != 0)
            return "cannot write " + name + ": it is write-protected";

        // Compared by device and inode, so the same file is caught under another path or a hard
        // link. An input that cannot be stat'ed is passed over.
        for (const auto& input : inputs)
            if (struct stat read {}; ::stat (input.c_str(), &read) == 0 && read.st_dev == target.st_dev && read.st_ino == target.st_ino)
                return "cannot write " + name + ": it is the input file " + printable (input);

        return {};
    }

    std::string replace (const std::string& path, const void* data, size_t size)
    {
        // The temporary name is chosen before any writing. AtomicFile does the write and the
        // rename, and its message becomes the reason.
        const auto temporary = temporaryBeside (path);
        const auto result = AtomicFile::replace (path.c_str(), temporary.c_str(), data, size);
        return result.wasOk() ? std::string() : "cannot write " + printable (path) + ": " + result.getErrorMessage().toStdString();
    }

    int openRegularFile (const std::string& path, std::string& error)
    {
        // Non-blocking, so that opening a pipe with no writer returns at once, to be refused.
        const int descriptor = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (descriptor < 0)
        {
            error = "cannot open " + printable (path) + ": " + reason (errno);
            return -1;
        }

        struct stat status {};
        // When fstat itself fails, status stays zeroed, so the message falls through to "it is not
        // a regular file".
        if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        {
            error = "cannot read " + printable (path) + ": " + (S_ISDIR (status.st_mode) ? "it is a folder" : "it is not a regular file");
            ::close (descriptor);
            return -1;
        }

        return descriptor;
    }

    bool readAt (int descriptor, uint64_t offset, void* destination, size_t size)
    {
        auto* bytes = static_cast<char*> (destination);

        while (size > 0)
        {
            const auto n = ::pread (descriptor, bytes, size, static_cast<off_t> (offset));
            // A signal interrupted the call before anything was read, so the same read is tried
            // again.
            if (n < 0 && errno == EINTR)
                continue;

            // Zero bytes means the file ended early, as when it shrank after its size was taken.
            // That, and any other error, ends the read.
            if (n <= 0)
                return false;

            // A short read moves on by what it got, so the loop ends only when all size bytes are
            // in.
            bytes += n;
            offset += static_cast<uint64_t> (n);
            size -= static_cast<size_t> (n);
        }

        return true;
    }

    bool readFile (const std::string& path, juce::MemoryBlock& contents, std::string& error)
    {
        const int descriptor = openRegularFile (path, error);
        if (descriptor < 0)
            return false;

        struct stat status {};
        bool read = ::fstat (descriptor, &status) == 0;
        if (read)
        {
            // The size comes from the same open descriptor. An empty file gives an empty block and
            // succeeds, because readAt is asked for nothing.
            contents.setSize (static_cast<size_t> (status.st_size));
            read = readAt (descriptor, 0, contents.getData(), contents.getSize());
        }

        ::close (descriptor);

        if (! read)
            error = "cannot read " + printable (path);

        return read;
    }

    bool workingFolder (juce::File& folder, std::string& error)
    {
        // A working folder path of 4096 bytes or more makes getcwd fail, and that is reported
        // below.
        std::string path (4096, '\0');
        if (::getcwd (path.data(), path.size()) == nullptr)
        {
            error = "the working folder cannot be read (" + reason (errno) + ")";
            return false;
        }

        // Cuts the buffer back to the path getcwd wrote, which ends at its first NUL.
        path.resize (std::strlen (path.c_str()));
        if (! isUtf8 (path))
        {
            error = "the working folder " + printable (path) + " is not UTF-8, which JUCE cannot read: run kovrin-host "
                    "from another folder (its files may still be named, as the bytes they are)";
            return false;
        }

        folder = juce::File (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size())));
        return true;
    }

    bool moduleFile (const juce::String& path, juce::File& file, std::string& error)
    {
        if (path.isEmpty())
        {
            error = "the module's path is empty";
            return false;
        }

        // An absolute path is used as given, and the working folder is not read at all.
        if (path.startsWithChar ('/'))
        {
            file = juce::File (path);
            return true;
        }

        juce::File folder;
        if (! workingFolder (folder, error))
            return false;

        // "./" keeps a name that starts with '~' from being read as the home folder.
        file = folder.getChildFile ("./" + path);
        return true;
    }
}
