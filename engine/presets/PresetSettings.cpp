#include "PresetSettings.h"

#include "AtomicFile.h"
#include "FavouriteLines.h"
#include "FileStamp.h"
#include "FolderListing.h"
#include "PresetInput.h"
#include "WindowsHeaders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    constexpr juce::int64 maxFileBytes = static_cast<juce::int64> (PresetInput::maxDocumentBytes);
    constexpr juce::int64 maxUnpackedBytes = 16 * maxFileBytes;

    // JUCE's marks for its binary settings formats, plain and compressed.
    constexpr int plainMagic = static_cast<int> (juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
    constexpr int compressedMagic = static_cast<int> (juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

    // JUCE's XML settings format: a PROPERTIES element with one VALUE element per key.
    const char* const xmlTag = "PROPERTIES";
    const char* const xmlValueTag = "VALUE";

    enum class ReadAll { done, tooLong, failed };

    // Reads into block until read (which fills up to the bytes asked for and gives how many it
    // filled, 0 at the end, or -1 for a failure) ends, stopping once more than limit bytes came. The
    // block starts at the size expected and doubles when that is outgrown, so a long read copies
    // each byte a few times at most; it ends the size of what was read.
    template <typename Read>
    ReadAll readAll (juce::MemoryBlock& block, juce::int64 expected, juce::int64 limit, Read&& read)
    {
        const auto most = static_cast<size_t> (limit) + 1;
        block.setSize (juce::jlimit<size_t> (4096, most, static_cast<size_t> (juce::jmax<juce::int64> (0, expected)) + 1));
        size_t used = 0;

        for (;;)
        {
            if (used == block.getSize())
            {
                if (used == most)
                    return ReadAll::tooLong;

                block.setSize (juce::jmin (most, 2 * used));
            }

            const auto room = static_cast<int> (juce::jmin<size_t> (block.getSize() - used, 1u << 30));
            const auto n = read (static_cast<char*> (block.getData()) + used, room);
            if (n < 0)
                return ReadAll::failed;

            if (n == 0)
            {
                block.setSize (used);
                return ReadAll::done;
            }

            used += static_cast<size_t> (n);
        }
    }

    // The body of a binary settings file, unpacked; false when it unpacks beyond any size we write.
    bool readBody (juce::InputStream& rest, bool compressed, juce::MemoryBlock& body)
    {
        juce::GZIPDecompressorInputStream unpacked (rest);
        juce::InputStream& source = compressed ? static_cast<juce::InputStream&> (unpacked) : rest;

        // A long favourites text packs to a few times smaller.
        return readAll (body, 4 * rest.getTotalLength(), maxUnpackedBytes, [&source] (char* into, int size)
        {
            return juce::jmax (0, source.read (into, size));
        }) == ReadAll::done;
    }

    // Takes the pairs of a body that holds exactly what JUCE writes: a count, then that many pairs
    // of zero-terminated key and value texts, and nothing after them. A body cut short (truncated
    // compressed data, say) fails: JUCE would read the part before the cut and lose the rest.
    bool readProperties (const juce::MemoryBlock& body, juce::StringPairArray& values)
    {
        const auto* bytes = static_cast<const char*> (body.getData());
        const auto size = body.getSize();

        if (size < 4)
            return false;

        const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes));
        if (count < 0)
            return false;

        size_t position = 4;
        juce::String key;

        for (juce::int64 text = 0; text < 2 * static_cast<juce::int64> (count); ++text)
        {
            const auto* end = static_cast<const char*> (std::memchr (bytes + position, 0, size - position));
            if (end == nullptr || (text % 2 == 0 && end == bytes + position))
                return false; // cut off, or an empty key, which JUCE never writes

            // The bytes as they are, one that is not UTF-8 included, as the favourites keep them:
            // this constructor copies them without decoding them.
            const juce::String value (juce::CharPointer_UTF8 (bytes + position), juce::CharPointer_UTF8 (end));
            if (text % 2 == 0)
                key = value;
            else
                values.set (key, value);

            position = static_cast<size_t> (end - bytes) + 1;
        }

        return position == size;
    }

    // The values of JUCE's XML settings format, read as JUCE reads them.
    bool readXmlProperties (const juce::MemoryBlock& bytes, juce::StringPairArray& values)
    {
        const auto* data = static_cast<const char*> (bytes.getData());
        if (! PresetInput::isStrictUtf8 (data, bytes.getSize()))
            return false;

        const auto root = PresetInput::parseXml (juce::String::fromUTF8 (data, static_cast<int> (bytes.getSize())));
        if (root == nullptr || ! root->hasTagName (xmlTag))
            return false;

        for (auto* e : root->getChildWithTagNameIterator (xmlValueTag))
        {
            const auto name = e->getStringAttribute ("name");
            if (name.isEmpty())
                continue;

            values.set (name, e->getFirstChildElement() != nullptr
                                  ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : e->getStringAttribute ("val"));
        }

        return true;
    }

    PresetSettings::Found parse (const juce::MemoryBlock& bytes, juce::StringPairArray& values)
    {
        if (bytes.getSize() >= 4)
        {
            const auto magic = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes.getData()));

            if (magic == plainMagic || magic == compressedMagic)
            {
                juce::MemoryInputStream rest (static_cast<const char*> (bytes.getData()) + 4, bytes.getSize() - 4, false);
                juce::MemoryBlock body;
                return readBody (rest, magic == compressedMagic, body) && readProperties (body, values)
                           ? PresetSettings::Found::settings
                           : PresetSettings::Found::notSettings;
            }
        }

        return readXmlProperties (bytes, values) ? PresetSettings::Found::settings : PresetSettings::Found::notSettings;
    }

   #if ! JUCE_WINDOWS
    // A new version of the file is told by its stamp. Every writer of ours, and JUCE's, replaces
    // the file by a rename, so a new version is a new file: another inode, which cannot be the old
    // one's number again while the cache holds the old file open (see ReadCache), and a new change
    // time. A writer that rewrites the file in place changes its modification and change times.
    // The contents of the settings files as this process last read or wrote them, each with its
    // file's stamp, shared by every instance: reading an unchanged file costs a stat. Each entry
    // keeps its file open, read only, so that no new file takes the old one's inode number.
    class ReadCache
    {
    public:
        ~ReadCache()
        {
            for (auto& entry : entries)
                ::close (entry.second.descriptor);
        }

        std::shared_ptr<const PresetSettings::Contents> find (const juce::String& path, const FileStamp& stamp)
        {
            const std::lock_guard<std::mutex> held (mutex);
            const auto found = entries.find (path);
            return found != entries.end() && found->second.stamp == stamp ? found->second.contents : nullptr;
        }

        // Keeps contents as the file open at descriptor, of this stamp, holds them; takes the
        // descriptor.
        void keep (const juce::String& path, int descriptor, const FileStamp& stamp, std::shared_ptr<const PresetSettings::Contents> contents)
        {
            const std::lock_guard<std::mutex> held (mutex);
            const auto found = entries.find (path);
            if (found != entries.end())
            {
                ::close (found->second.descriptor);
                found->second = { stamp, descriptor, std::move (contents) };
            }
            else
            {
                entries.emplace (path, Entry { stamp, descriptor, std::move (contents) });
            }
        }

        void forget (const juce::String& path)
        {
            const std::lock_guard<std::mutex> held (mutex);
            const auto found = entries.find (path);
            if (found != entries.end())
            {
                ::close (found->second.descriptor);
                entries.erase (found);
            }
        }

    private:
        struct Entry
        {
            FileStamp stamp;
            int descriptor;
            std::shared_ptr<const PresetSettings::Contents> contents;
        };

        std::mutex mutex;
        std::map<juce::String, Entry> entries;
    };

    ReadCache& readCache()
    {
        static ReadCache cache;
        return cache;
    }

    std::optional<FileStamp> stampOf (const juce::File& location)
    {
        FileStamp stamp;
        return FileStamp::of (location, stamp) ? std::optional<FileStamp> (stamp) : std::nullopt;
    }
   #endif

    // A file read and kept open, with its stamp as it was before the read: a writer that changes
    // it in place meanwhile changes its times, so the next reading reads it again.
    struct KeptFile
    {
       #if ! JUCE_WINDOWS
        int descriptor = -1;
        std::optional<FileStamp> stamp;
       #endif
    };

    // Reads the whole file at location and parses it into values. Anything but a regular file (a
    // folder, a pipe, a device) is unreadable: it is never opened in a way that could block. A file
    // read in full stays open in kept, for the caller to close.
    PresetSettings::Found readAndParse (const juce::File& location, juce::StringPairArray& values, KeptFile& kept)
    {
        juce::MemoryBlock bytes;

       #if JUCE_WINDOWS
        if (! location.exists())
            return PresetSettings::Found::nothing;

        if (! location.existsAsFile())
            return PresetSettings::Found::unreadable;

        juce::FileInputStream stream (location);
        if (! stream.openedOk())
            return PresetSettings::Found::unreadable;

        if (stream.getTotalLength() > maxFileBytes)
            return PresetSettings::Found::notSettings;

        stream.readIntoMemoryBlock (bytes, static_cast<juce::pointer_sized_int> (maxFileBytes + 1));
        if (stream.getStatus().failed())
            return PresetSettings::Found::unreadable;
       #else
        const int descriptor = ::open (location.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (descriptor < 0)
            return errno == ENOENT ? PresetSettings::Found::nothing : PresetSettings::Found::unreadable;

        // Why the file is not read in full, or none once it is.
        const auto notRead = [&]() -> std::optional<PresetSettings::Found>
        {
            struct stat status {};
            if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
                return PresetSettings::Found::unreadable;

            if (status.st_size > maxFileBytes)
                return PresetSettings::Found::notSettings;

            kept.stamp = FileStamp::of (status);

            // Read to its end, whatever its size said: a writer that changes it in place may
            // lengthen it meanwhile.
            switch (readAll (bytes, status.st_size, maxFileBytes, [descriptor] (char* into, int size)
                             {
                                 for (;;)
                                 {
                                     const auto n = ::read (descriptor, into, static_cast<size_t> (size));
                                     if (n >= 0 || errno != EINTR)
                                         return static_cast<int> (n);
                                 }
                             }))
            {
                case ReadAll::done:    return std::nullopt;
                case ReadAll::tooLong: return PresetSettings::Found::notSettings;
                case ReadAll::failed:  return PresetSettings::Found::unreadable;
            }

            return PresetSettings::Found::unreadable;
        }();

        if (notRead.has_value())
        {
            ::close (descriptor);
            return *notRead;
        }

        kept.descriptor = descriptor;
       #endif

        return static_cast<juce::int64> (bytes.getSize()) > maxFileBytes ? PresetSettings::Found::notSettings
                                                                          : parse (bytes, values);
    }

    // The texts are the same: compared by their bytes, which for a long value is far quicker than
    // comparing character by character.
    bool sameText (const juce::String& a, const juce::String& b) noexcept
    {
        if (a.getCharPointer() == b.getCharPointer())
            return true;

        const auto size = std::strlen (a.toRawUTF8());
        return size == std::strlen (b.toRawUTF8()) && std::memcmp (a.toRawUTF8(), b.toRawUTF8(), size) == 0;
    }

    // The bytes of a settings file holding values, as JUCE's PropertiesFile saves them in its
    // compressed binary format, packed at zlib's fastest level: JUCE reads every level alike, and a
    // long favourites text packs to much the same size at each.
    juce::MemoryBlock encode (const juce::StringPairArray& values)
    {
        juce::MemoryOutputStream out;
        out.writeInt (compressedMagic);
        {
            // JUCE's body: the count, then each key and value as zero-terminated UTF-8.
            juce::GZIPCompressorOutputStream body (out, 1);
            body.writeInt (values.size());
            for (int i = 0; i < values.size(); ++i)
                for (const auto* text : { values.getAllKeys()[i].toRawUTF8(), values.getAllValues()[i].toRawUTF8() })
                    body.write (text, std::strlen (text) + 1);
        }

        return out.getMemoryBlock();
    }

    // The size of the body encode packs: what a reader unpacks.
    juce::int64 bodySize (const juce::StringPairArray& values)
    {
        juce::int64 size = 4;
        for (int i = 0; i < values.size(); ++i)
            size += static_cast<juce::int64> (std::strlen (values.getAllKeys()[i].toRawUTF8()) + std::strlen (values.getAllValues()[i].toRawUTF8()) + 2);

        return size;
    }

    juce::File numberedBackup (const juce::File& location, int number)
    {
        return location.getSiblingFile (location.getFileName() + (number > 1 ? "(" + juce::String (number) + ")" : juce::String()) + ".bak");
    }

    enum class Move { done, taken, impossible };

    // Moves from to to unless something is at to already, decided by the file system in one step,
    // so two processes never pick the same free name.
    Move moveUnlessTaken (const juce::File& from, const juce::File& to)
    {
       #if JUCE_WINDOWS
        // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that is taken (JUCE's
        // moveFileTo would delete what is there first).
        if (::MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), MOVEFILE_WRITE_THROUGH))
            return Move::done;

        const auto error = ::GetLastError();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Move::taken : Move::impossible;
       #else
        const auto source = from.getFullPathName().toStdString();
        const auto target = to.getFullPathName().toStdString();

       #if defined (__linux__)
        if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return Move::done;

        if (errno == EEXIST)
            return Move::taken;

        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return Move::impossible;
       #endif

        // A file system without that rename: a second name, which link() never puts over another.
        if (::link (source.c_str(), target.c_str()) == 0)
        {
            if (::unlink (source.c_str()) == 0)
                return Move::done;

            ::unlink (target.c_str());
            return Move::impossible;
        }

        if (errno == EEXIST)
            return Move::taken;

        // Nor links (FAT, say): the lock the callers hold keeps processes of ours from racing here.
        if (to.exists())
            return Move::taken;

        return ::rename (source.c_str(), target.c_str()) == 0 ? Move::done : Move::impossible;
       #endif
    }

    // A temporary name beside the file, of the shape isLeftoverTemporary knows.
    juce::File temporaryBeside (const juce::File& location)
    {
        for (;;)
        {
            const auto candidate = location.getSiblingFile (location.getFileNameWithoutExtension() + "_temp"
                                                            + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                                            + location.getFileExtension());
            if (! candidate.exists())
                return candidate;
        }
    }

    // A link named like a temporary is left alone, and so is what it points at.
    void clearLeftoverTemporaries (const juce::File& location)
    {
        const auto folder = location.getParentDirectory();
        for (const auto& entry : FolderListing::regularFiles (folder, location.getFileNameWithoutExtension() + "_temp", false).entries)
            if (const auto file = folder.getChildFile (juce::String::fromUTF8 (entry.name.data(), static_cast<int> (entry.name.size()))); PresetSettings::isLeftoverTemporary (file, location))
                file.deleteFile();
    }

    // Changes set aside by writers that could not have the lock wait beside the settings file, one
    // file each, named after the settings file, then the time the file was made (nanoseconds since
    // 1970 in nineteen digits, so that names sort in the order the files were made; never the same
    // twice in one process) and the process's id, which keeps two processes from one name:
    // "KOVRIN Flanger.settings.pending-1765800000123456789-4242". Each is written whole through
    // a temporary of its name with ".temp" after it, which never counts as one.
    constexpr const char* pendingMark = ".pending-";
    constexpr const char* pendingTemporaryEnd = ".temp";
    constexpr size_t pendingTimeDigits = 19;

    // A temporary of a set-aside file that is still there this long after its name's time was
    // left by a writer that died mid-write: writing one takes milliseconds.
    constexpr juce::int64 abandonedAfterNs = 10LL * 60 * 1000000000;

    juce::int64 nanosecondsSince1970()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::system_clock::now().time_since_epoch()).count();
    }

    // The time for a new set-aside file's name: later than the last one this process took.
    juce::int64 newPendingTime()
    {
        static std::atomic<juce::int64> last { 0 };
        auto previous = last.load();
        juce::int64 time = 0;
        do
            time = juce::jmax (nanosecondsSince1970(), previous + 1);
        while (! last.compare_exchange_weak (previous, time));

        return time;
    }

    bool isAbandoned (juce::uint64 temporaryTime)
    {
        const auto now = static_cast<juce::uint64> (nanosecondsSince1970());
        return now > temporaryTime && now - temporaryTime > static_cast<juce::uint64> (abandonedAfterNs);
    }

    juce::String pendingPrefix (const juce::File& location)
    {
        return location.getFileName() + pendingMark;
    }

    // The time in the name of a set-aside file (or of its temporary, when temporary) whose names
    // start with prefix; none for any other name.
    std::optional<juce::uint64> pendingTimeOf (const std::string& name, const std::string& prefix, bool temporary)
    {
        const std::string end = temporary ? pendingTemporaryEnd : "";
        if (name.size() <= prefix.size() + end.size() || name.compare (0, prefix.size(), prefix) != 0
            || name.compare (name.size() - end.size(), end.size(), end) != 0)
            return std::nullopt;

        // The time, then "-" and the process's id.
        const auto rest = std::string_view (name).substr (prefix.size(), name.size() - prefix.size() - end.size());
        const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
        if (rest.size() < pendingTimeDigits + 2 || rest[pendingTimeDigits] != '-'
            || ! std::all_of (rest.begin(), rest.begin() + pendingTimeDigits, isDigit)
            || ! std::all_of (rest.begin() + pendingTimeDigits + 1, rest.end(), isDigit))
            return std::nullopt;

        juce::uint64 time = 0;
        for (const char c : rest.substr (0, pendingTimeDigits))
            time = time * 10 + static_cast<juce::uint64> (c - '0');

        return time;
    }

    // One writer's changes set aside, as read back.
    struct PendingFile
    {
        juce::File file;
        PresetSettings::Found found = PresetSettings::Found::nothing;
        juce::StringPairArray values { false };
    };

    // The files of changes set aside beside the settings file at location, oldest first, each read.
    // Under the lock (whenLocked), a temporary of one whose writer died mid-write is removed.
    std::vector<PendingFile> readPendingFiles (const juce::File& location, bool whenLocked)
    {
        const auto folder = location.getParentDirectory();
        const auto prefix = pendingPrefix (location);
        const auto prefixBytes = prefix.toStdString();

        std::vector<std::string> names;
        for (const auto& entry : FolderListing::regularFiles (folder, prefix, false).entries)
        {
            if (pendingTimeOf (entry.name, prefixBytes, false).has_value())
                names.push_back (entry.name);
            else if (const auto time = pendingTimeOf (entry.name, prefixBytes, true); whenLocked && time.has_value() && isAbandoned (*time))
                folder.getChildFile (juce::String::fromUTF8 (entry.name.data(), static_cast<int> (entry.name.size()))).deleteFile();
        }

        std::sort (names.begin(), names.end());

        std::vector<PendingFile> pending;
        for (const auto& name : names)
        {
            PendingFile read;
            read.file = folder.getChildFile (juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())));
            KeptFile kept;
            read.found = readAndParse (read.file, read.values, kept);
           #if ! JUCE_WINDOWS
            if (kept.descriptor >= 0)
                ::close (kept.descriptor);
           #endif

            // Gone meanwhile: another writer merged it.
            if (read.found != PresetSettings::Found::nothing)
                pending.push_back (std::move (read));
        }

        return pending;
    }

    // Merges the changes of the set-aside files that were read in full into values, in the order
    // the files were made: each value of such a file holds the changes to the lines of the value
    // of its key, one per line, "+" and the line put in or "-" and the line taken out. Of several
    // changes to one preset's lines, the latest counts.
    void mergePending (juce::StringPairArray& values, const std::vector<PendingFile>& pending)
    {
        juce::StringArray keys;
        for (const auto& read : pending)
            if (read.found == PresetSettings::Found::settings)
                for (const auto& key : read.values.getAllKeys())
                    keys.addIfNotAlreadyThere (key);

        for (const auto& key : keys)
        {
            std::vector<FavouriteLines::Change> changes;
            for (const auto& read : pending)
            {
                if (read.found != PresetSettings::Found::settings)
                    continue;

                for (const auto& line : juce::StringArray::fromLines (read.values[key]))
                {
                    FavouriteLines::Change change;
                    if ((line.startsWithChar ('+') || line.startsWithChar ('-'))
                        && FavouriteLines::changeOf (line.substring (1), line.startsWithChar ('+'), change))
                        changes.push_back (std::move (change));
                }
            }

            std::vector<FavouriteLines::Change> latest;
            std::unordered_set<std::string> changed;
            for (auto change = changes.rbegin(); change != changes.rend(); ++change)
                if (changed.insert (change->key.bytes).second)
                    latest.push_back (std::move (*change));

            std::reverse (latest.begin(), latest.end());
            values.set (key, FavouriteLines::of (values[key])->merged (latest, {})->text());
        }
    }

    // Instances of this process take the mutex; processes take an advisory lock on a file beside
    // the settings file. The lock file lives in the user's own settings folder, created for the
    // user alone and never followed through a link, rather than in a folder every user shares.
    // flock belongs to the open file, so the system drops it when its process dies: a host that
    // crashes never leaves it taken. The file itself stays, empty, for the next holder.
    class SettingsFileLock
    {
    public:
        SettingsFileLock (const juce::File& settingsFile, std::chrono::milliseconds longestWait)
        {
            const auto deadline = std::chrono::steady_clock::now() + longestWait;

            // A plain mutex tried in turns: ThreadSanitizer mistakes a timed mutex's timed lock
            // for no lock at all and reports every unlock that follows it.
            if (! tryUntil (deadline, [] { return instancesMutex().try_lock(); }))
                return;

            ownsMutex = true;
            locked = lockProcesses (PresetSettings::lockLocation (settingsFile), deadline);
        }

        ~SettingsFileLock()
        {
           #if JUCE_WINDOWS
            if (processLock != nullptr)
                processLock->exit();
           #else
            if (descriptor >= 0)
                ::close (descriptor);
           #endif

            if (ownsMutex)
                instancesMutex().unlock();
        }

        bool isLocked() const noexcept { return locked; }

    private:
        static std::mutex& instancesMutex()
        {
            static std::mutex mutex;
            return mutex;
        }

        // Tries until the attempt succeeds or the deadline passes; the holders keep the lock for
        // a moment only, so short naps lose next to nothing.
        template <typename Attempt>
        static bool tryUntil (std::chrono::steady_clock::time_point deadline, Attempt&& attempt)
        {
            for (;;)
            {
                if (attempt())
                    return true;

                if (std::chrono::steady_clock::now() >= deadline)
                    return false;

                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        }

        bool lockProcesses (const juce::File& lockFile, std::chrono::steady_clock::time_point deadline)
        {
            if (! lockFile.getParentDirectory().createDirectory().wasOk())
                return false;

           #if JUCE_WINDOWS
            // A named mutex of the session, named after the file.
            processLock = std::make_unique<juce::InterProcessLock> ("KOVRIN settings " + juce::String::toHexString (lockFile.getFullPathName().hashCode64()));
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
            if (processLock->enter (static_cast<int> (juce::jmax<std::chrono::milliseconds::rep> (0, left.count()))))
                return true;

            processLock.reset();
            return false;
           #else
            descriptor = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (descriptor < 0)
                return false;

            bool failed = false;
            const bool taken = tryUntil (deadline, [&]
            {
                if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
                    return true;

                failed = errno != EWOULDBLOCK && errno != EINTR;
                return failed;
            });

            return taken && ! failed;
           #endif
        }

        bool ownsMutex = false;
        bool locked = false;
       #if JUCE_WINDOWS
        std::unique_ptr<juce::InterProcessLock> processLock;
       #else
        int descriptor = -1;
       #endif

        JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
    };
}

namespace
{
    // The settings file's own contents: as this process last read or wrote them while the file is
    // still that one, else read afresh (and kept when they are a settings file's).
    std::shared_ptr<const PresetSettings::Contents> readFile (const juce::File& location)
    {
        using PresetSettings::Contents;
        using PresetSettings::Found;

       #if ! JUCE_WINDOWS
        const auto path = location.getFullPathName();
        if (const auto stamp = stampOf (location))
            if (auto cached = readCache().find (path, *stamp))
                return cached;
       #endif

        auto contents = std::make_shared<Contents>();
        KeptFile kept;
        contents->found = readAndParse (location, contents->values, kept);
        if (contents->found != Found::settings)
            contents->values.clear();

       #if ! JUCE_WINDOWS
        if (contents->found == Found::settings && kept.descriptor >= 0 && kept.stamp.has_value())
            readCache().keep (path, kept.descriptor, *kept.stamp, contents);
        else if (kept.descriptor >= 0)
            ::close (kept.descriptor);
       #endif

        return contents;
    }
}

namespace PresetSettings
{
    juce::PropertiesFile::Options options (const juce::String& productName)
    {
        juce::PropertiesFile::Options o;
        o.applicationName = productName;
        o.filenameSuffix = ".settings";
        o.folderName = "KOVRIN/" + productName;
        o.osxLibrarySubFolder = "Application Support";
        o.commonToAllUsers = false;
        o.ignoreCaseOfKeyNames = false;
        o.doNotSave = false;
        o.millisecondsBeforeSaving = -1;
        o.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        o.processLock = nullptr;
        return o;
    }

    std::shared_ptr<const Contents> readShared (const juce::File& location)
    {
        auto contents = readFile (location);

        // Read after the file: a writer merges set-aside changes into the file before it removes
        // their files, so none is missed between the two.
        const auto pending = readPendingFiles (location, false);
        if (pending.empty() || contents->found == Found::unreadable)
            return contents;

        auto merged = std::make_shared<Contents> (*contents);
        mergePending (merged->values, pending);
        return merged;
    }

    Outcome update (const juce::File& location, const juce::String& key,
                    const std::function<juce::String (const juce::String&)>& change, std::chrono::milliseconds longestWait)
    {
        const SettingsFileLock lock (location, longestWait);
        if (! lock.isLocked())
            return Outcome::busy;

        // The favourite marks are the user's: a file that cannot be read is never written over,
        // and one that is not a settings file is kept aside before a new one replaces it. A file
        // as this process last read or wrote it is not read again.
        auto contents = *readFile (location);
        if (contents.found == Found::unreadable)
            return Outcome::unreadable;

        if (contents.found == Found::notSettings && ! putAside (location))
            return Outcome::failed;

        // The changes other writers set aside go in first, in the order they were made. A file of
        // them that is no settings file is kept aside under another name, so that it is neither
        // lost nor read again at every write; one that cannot be read is left for a later write.
        auto pending = readPendingFiles (location, true);
        pending.erase (std::remove_if (pending.begin(), pending.end(), [] (const PendingFile& read)
        {
            if (read.found == Found::notSettings)
                putAside (read.file);

            return read.found != Found::settings;
        }), pending.end());
        mergePending (contents.values, pending);

        const auto before = contents.values[key];
        const auto after = change (before);
        if (pending.empty() && sameText (after, before))
            return Outcome::unchanged;

        contents.values.set (key, after);
        if (bodySize (contents.values) > maxUnpackedBytes)
            return Outcome::tooLong;

        const auto bytes = encode (contents.values);
        if (static_cast<juce::int64> (bytes.getSize()) > maxFileBytes)
            return Outcome::tooLong;

        // No writer of ours works while the lock is held: a temporary file now is one whose writer
        // was killed mid-write.
        clearLeftoverTemporaries (location);

        if (! AtomicFile::replace (location, temporaryBeside (location), bytes.getData(), bytes.getSize()).wasOk())
            return Outcome::failed;

        // Only now that the file holds them: a writer that dies before this point leaves them for
        // the next one, which merges them again to the same lines.
        for (const auto& read : pending)
            read.file.deleteFile();

       #if ! JUCE_WINDOWS
        // The file is ours until the lock is let go: what it holds is what was just written.
        const int descriptor = ::open (location.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat status {};
        if (descriptor >= 0 && ::fstat (descriptor, &status) == 0)
        {
            contents.found = Found::settings;
            readCache().keep (location.getFullPathName(), descriptor, FileStamp::of (status), std::make_shared<const Contents> (std::move (contents)));
        }
        else if (descriptor >= 0)
        {
            ::close (descriptor);
        }
       #endif

        return Outcome::written;
    }

    bool setAside (const juce::File& location, const juce::String& key, const std::vector<FavouriteLines::Change>& changes)
    {
        if (changes.empty())
            return true;

        juce::String text;
        for (const auto& change : changes)
            text << (change.on ? "+" : "-") << change.line << "\n";

        juce::StringPairArray values { false };
        values.set (key, text);
        const auto bytes = encode (values);

       #if JUCE_WINDOWS
        const auto process = static_cast<juce::uint64> (::GetCurrentProcessId());
       #else
        const auto process = static_cast<juce::uint64> (::getpid());
       #endif
        const auto name = pendingPrefix (location) + juce::String (newPendingTime()).paddedLeft ('0', static_cast<int> (pendingTimeDigits))
                          + "-" + juce::String (process);

        const auto file = location.getSiblingFile (name);
        return location.getParentDirectory().createDirectory().wasOk()
            && AtomicFile::replace (file, file.getSiblingFile (name + pendingTemporaryEnd), bytes.getData(), bytes.getSize()).wasOk();
    }

    bool putAside (const juce::File& location)
    {
        // Far more backups than anyone keeps; the search ends there rather than never.
        constexpr int mostBackups = 10000;

        for (int number = 1; number <= mostBackups; ++number)
        {
            switch (moveUnlessTaken (location, numberedBackup (location, number)))
            {
                case Move::done:       return true;
                case Move::impossible: return false;
                case Move::taken:      break;
            }
        }

        return false;
    }

    juce::File lockLocation (const juce::File& location)
    {
        return location.getSiblingFile (location.getFileName() + ".lock");
    }

    bool isLeftoverTemporary (const juce::File& file, const juce::File& location)
    {
        if (file.getParentDirectory() != location.getParentDirectory())
            return false;

        const auto name = file.getFileName();
        const auto prefix = location.getFileNameWithoutExtension() + "_temp";
        const auto extension = location.getFileExtension();

        if (! name.startsWith (prefix) || ! name.endsWith (extension))
            return false;

        const auto digits = name.substring (prefix.length(), name.length() - extension.length());
        return digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef");
    }
}
