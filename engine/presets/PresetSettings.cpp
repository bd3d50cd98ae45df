#include "PresetSettings.h"

#include "AtomicFile.h"
#include "FileStamp.h"
#include "FolderListing.h"
#include "PresetInput.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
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

    // The body of a binary settings file, unpacked; false when it unpacks beyond any size we write.
    bool readBody (juce::InputStream& rest, bool compressed, juce::MemoryBlock& body)
    {
        juce::GZIPDecompressorInputStream unpacked (rest);
        juce::InputStream& source = compressed ? static_cast<juce::InputStream&> (unpacked) : rest;

        char buffer[8192];

        for (;;)
        {
            const int n = source.read (buffer, sizeof (buffer));
            if (n <= 0)
                return true;

            body.append (buffer, static_cast<size_t> (n));
            if (static_cast<juce::int64> (body.getSize()) > maxUnpackedBytes)
                return false;
        }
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

            const auto value = PresetSettings::textOfUtf8 (bytes + position, static_cast<size_t> (end - (bytes + position)));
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

            char buffer[8192];

            for (;;)
            {
                const auto n = ::read (descriptor, buffer, sizeof (buffer));
                if (n == 0)
                    return std::nullopt;

                if (n < 0)
                {
                    if (errno == EINTR)
                        continue;

                    return PresetSettings::Found::unreadable;
                }

                bytes.append (buffer, static_cast<size_t> (n));
                if (static_cast<juce::int64> (bytes.getSize()) > maxFileBytes)
                    return PresetSettings::Found::notSettings;
            }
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
            if (const auto file = folder.getChildFile (juce::String::fromUTF8 (entry.name.c_str())); PresetSettings::isLeftoverTemporary (file, location))
                file.deleteFile();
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

    juce::String textOfUtf8 (const char* bytes, size_t size)
    {
        if (! PresetInput::isStrictUtf8 (bytes, size))
            return juce::String::fromUTF8 (bytes, static_cast<int> (size));

        juce::String text;
        text.appendCharPointer (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size));
        return text;
    }

    std::shared_ptr<const Contents> readShared (const juce::File& location)
    {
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

    Outcome update (const juce::File& location, const juce::String& key,
                    const std::function<juce::String (const juce::String&)>& change, std::chrono::milliseconds longestWait)
    {
        const SettingsFileLock lock (location, longestWait);
        if (! lock.isLocked())
            return Outcome::busy;

        // The favourite marks are the user's: a file that cannot be read is never written over,
        // and one that is not a settings file is kept aside before a new one replaces it. A file
        // as this process last read or wrote it is not read again.
        auto contents = *readShared (location);
        if (contents.found == Found::unreadable)
            return Outcome::unreadable;

        if (contents.found == Found::notSettings && ! putAside (location))
            return Outcome::failed;

        const auto before = contents.values[key];
        const auto after = change (before);
        if (sameText (after, before))
            return Outcome::unchanged;

        // No writer of ours works while the lock is held: a temporary file now is one whose writer
        // was killed mid-write.
        clearLeftoverTemporaries (location);

        contents.values.set (key, after);
        const auto bytes = encode (contents.values);
        if (! AtomicFile::replace (location, temporaryBeside (location), bytes.getData(), bytes.getSize()).wasOk())
            return Outcome::failed;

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
