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
#include <unordered_map>
#include <vector>

#include <zlib.h>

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

    // The whole file at location. Anything but a regular file (a folder, a pipe, a device) is
    // unreadable: it is never opened in a way that could block. Where kept is given, a file read
    // in full stays open there, for the caller to close.
    PresetSettings::Found readBytes (const juce::File& location, juce::MemoryBlock& bytes, KeptFile* kept = nullptr)
    {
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

        stream.readIntoMemoryBlock (bytes, static_cast<juce::ssize_t> (maxFileBytes + 1));
        if (stream.getStatus().failed())
            return PresetSettings::Found::unreadable;
       #else
        const int descriptor = ::open (location.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (descriptor < 0)
            return errno == ENOENT ? PresetSettings::Found::nothing : PresetSettings::Found::unreadable;

        const auto found = [&]
        {
            struct stat status {};
            if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
                return PresetSettings::Found::unreadable;

            if (status.st_size > maxFileBytes)
                return PresetSettings::Found::notSettings;

            if (kept != nullptr)
                kept->stamp = FileStamp::of (status);

            char buffer[8192];

            for (;;)
            {
                const auto n = ::read (descriptor, buffer, sizeof (buffer));
                if (n == 0)
                    return PresetSettings::Found::settings;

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

        if (found == PresetSettings::Found::settings && kept != nullptr)
            kept->descriptor = descriptor;
        else
            ::close (descriptor);

        if (found != PresetSettings::Found::settings)
            return found;
       #endif

        return static_cast<juce::int64> (bytes.getSize()) > maxFileBytes ? PresetSettings::Found::notSettings
                                                                          : PresetSettings::Found::settings;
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

    // zlib's fastest level: JUCE reads every level alike, and a long favourites text compresses
    // to much the same size at each.
    constexpr int compressionLevel = 1;

    // Compresses a settings file's body in zlib's format, which JUCE's GZIPDecompressorInputStream
    // reads, in chunks that end where the bytes say: each chunk is packed on its own (it refers to
    // nothing before it) and ends on a byte boundary (a sync flush), so packed chunks join into one
    // stream. A star click changes a line or two of a long favourites text, which leaves most chunks
    // as they were: those are taken as packed for an earlier file, and only the chunks around the
    // change are packed again. Packing every line of thousands took longer than writing the file.
    //
    // One compressor serves the process, its zlib state reset for each chunk: a fresh state's
    // tables (a few hundred kilobytes, first touched at each use) cost more than packing a chunk.
    class ChunkedCompressor
    {
    public:
        ChunkedCompressor()
        {
            ready = deflateInit2 (&stream, compressionLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        }

        ~ChunkedCompressor()
        {
            if (ready)
                deflateEnd (&stream);
        }

        // False when zlib fails: out is then left as it was.
        bool compress (const char* data, size_t size, juce::MemoryBlock& out)
        {
            const std::lock_guard<std::mutex> held (mutex);
            if (! ready)
                return false;

            ++compressions;
            ownChunks.clear();

            std::vector<const Chunk*> parts;
            size_t packedSize = 0;
            for (size_t start = 0; start < size;)
            {
                const auto end = chunkEnd (data, start, size);
                const auto* chunk = packedChunk (data + start, end - start);
                if (chunk == nullptr)
                    return false;

                parts.push_back (chunk);
                packedSize += chunk->packed.size();
                start = end;
            }

            // zlib's header (deflate, 32 kB window, fastest level), the chunks, an empty final
            // block, and the Adler-32 of the whole body, most significant byte first.
            juce::MemoryBlock stream (2 + packedSize + 2 + 4);
            auto* p = static_cast<unsigned char*> (stream.getData());
            *p++ = 0x78;
            *p++ = 0x01;

            auto checksum = adler32 (0, nullptr, 0);
            for (const auto* chunk : parts)
            {
                std::memcpy (p, chunk->packed.data(), chunk->packed.size());
                p += chunk->packed.size();
                checksum = adler32_combine (checksum, chunk->checksum, static_cast<z_off_t> (chunk->raw.size()));
            }

            *p++ = 0x03;
            *p++ = 0x00;
            for (int shift = 24; shift >= 0; shift -= 8)
                *p++ = static_cast<unsigned char> ((checksum >> shift) & 0xff);

            forgetUnused();
            out = std::move (stream);
            return true;
        }

    private:
        // A chunk holds at least minChunk bytes and ends after a line end that its last eight bytes
        // pick (about one in 128), or after the first line end past maxChunk bytes; bytes without a
        // line end are cut at hardMaxChunk. Only the chunk's own bytes decide where it ends, so the
        // chunks after a changed line end where they did before.
        static constexpr size_t minChunk = 2048;
        static constexpr size_t maxChunk = 16384;
        static constexpr size_t hardMaxChunk = 65536;

        // Chunks not used for this many compressions are forgotten: enough for a few settings
        // files, and for the file as it was before the last few changes.
        static constexpr uint64_t remembered = 4;

        struct Chunk
        {
            std::string raw;
            std::string packed;
            uLong checksum = 0;
            uint64_t lastUse = 0;
        };

        static size_t chunkEnd (const char* data, size_t start, size_t size) noexcept
        {
            const auto hardEnd = std::min (size, start + hardMaxChunk);

            for (auto p = start + minChunk - 1; p < hardEnd; ++p)
            {
                const auto* lineEnd = static_cast<const char*> (std::memchr (data + p, '\n', hardEnd - p));
                if (lineEnd == nullptr)
                    break;

                p = static_cast<size_t> (lineEnd - data);
                uint64_t last8;
                std::memcpy (&last8, data + p - 7, sizeof (last8));

                if (p + 1 - start >= maxChunk || ((last8 * 0x9e3779b97f4a7c15ull) >> 57) == 0)
                    return p + 1;
            }

            return hardEnd;
        }

        // Chunks of the same size and ends share a slot; the bytes between are compared.
        static uint64_t slotOf (const char* bytes, size_t size) noexcept
        {
            uint64_t hash = 14695981039346656037ull ^ size;
            const auto mix = [&hash] (const char* from, size_t count)
            {
                for (size_t i = 0; i < count; ++i)
                    hash = (hash ^ static_cast<unsigned char> (from[i])) * 1099511628211ull;
            };

            const auto ends = std::min<size_t> (size, 16);
            mix (bytes, ends);
            mix (bytes + size - ends, ends);
            return hash;
        }

        const Chunk* packedChunk (const char* bytes, size_t size)
        {
            auto& chunk = chunks[slotOf (bytes, size)];
            if (chunk.raw.size() == size && std::memcmp (chunk.raw.data(), bytes, size) == 0)
            {
                chunk.lastUse = compressions;
                return &chunk;
            }

            // A chunk this compression already uses keeps its slot: the other one is its own.
            auto* target = &chunk;
            if (chunk.lastUse == compressions)
                target = ownChunks.emplace_back (std::make_unique<Chunk>()).get();

            if (! pack (bytes, size, *target))
            {
                if (target == &chunk)
                    chunks.erase (slotOf (bytes, size));

                return nullptr;
            }

            target->lastUse = compressions;
            return target;
        }

        bool pack (const char* bytes, size_t size, Chunk& chunk)
        {
            if (deflateReset (&stream) != Z_OK)
                return false;

            chunk.raw.assign (bytes, size);
            chunk.checksum = adler32 (adler32 (0, nullptr, 0), reinterpret_cast<const Bytef*> (bytes), static_cast<uInt> (size));
            chunk.packed.resize (deflateBound (&stream, static_cast<uLong> (size)) + 16);

            stream.next_in = reinterpret_cast<Bytef*> (chunk.raw.data());
            stream.avail_in = static_cast<uInt> (size);
            size_t written = 0;

            for (;;)
            {
                stream.next_out = reinterpret_cast<Bytef*> (chunk.packed.data() + written);
                stream.avail_out = static_cast<uInt> (chunk.packed.size() - written);

                const auto result = deflate (&stream, Z_SYNC_FLUSH);
                written = chunk.packed.size() - stream.avail_out;
                if (result != Z_OK && result != Z_BUF_ERROR)
                    return false;

                // All of it is out once zlib leaves room to spare.
                if (stream.avail_in == 0 && stream.avail_out > 0)
                    break;

                chunk.packed.resize (chunk.packed.size() * 2);
            }

            chunk.packed.resize (written);
            return true;
        }

        void forgetUnused()
        {
            for (auto i = chunks.begin(); i != chunks.end();)
                i = compressions - i->second.lastUse >= remembered ? chunks.erase (i) : std::next (i);
        }

        std::mutex mutex;
        z_stream stream {};
        bool ready = false;
        uint64_t compressions = 0;
        std::unordered_map<uint64_t, Chunk> chunks; // nodes: a chunk stays where it is as others come
        std::vector<std::unique_ptr<Chunk>> ownChunks;

        JUCE_DECLARE_NON_COPYABLE (ChunkedCompressor)
    };

    ChunkedCompressor& compressor()
    {
        static ChunkedCompressor instance;
        return instance;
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
        if (to.exists())
            return Move::taken;

        return from.moveFileTo (to) ? Move::done : Move::impossible;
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

    // Whoever holds the lock only reads and writes a file of a few kilobytes. A change that finds
    // it taken for longer is kept by its instance and written at the next chance, rather than
    // holding up the message thread or a host's release.
    constexpr auto longestWait = std::chrono::milliseconds (5);

    // Instances of this process take the mutex; processes take an advisory lock on a file beside
    // the settings file. The lock file lives in the user's own settings folder, created for the
    // user alone and never followed through a link, rather than in a folder every user shares.
    // flock belongs to the open file, so the system drops it when its process dies: a host that
    // crashes never leaves it taken. The file itself stays, empty, for the next holder.
    class SettingsFileLock
    {
    public:
        explicit SettingsFileLock (const juce::File& settingsFile)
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

    Contents read (const juce::File& location)
    {
        return *readShared (location);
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
        juce::MemoryBlock bytes;
        KeptFile kept;

        contents->found = readBytes (location, bytes, &kept);
        if (contents->found == Found::settings)
            contents->found = parse (bytes, contents->values);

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

    juce::MemoryBlock encode (const juce::StringPairArray& values)
    {
        // JUCE's body: the count, then each key and value as zero-terminated UTF-8.
        juce::MemoryOutputStream body;
        body.writeInt (values.size());
        for (int i = 0; i < values.size(); ++i)
        {
            for (const auto* text : { values.getAllKeys()[i].toRawUTF8(), values.getAllValues()[i].toRawUTF8() })
                body.write (text, std::strlen (text) + 1);
        }

        juce::MemoryOutputStream out;
        out.writeInt (compressedMagic);

        juce::MemoryBlock packed;
        if (compressor().compress (static_cast<const char*> (body.getData()), body.getDataSize(), packed))
        {
            out.write (packed.getData(), packed.getSize());
        }
        else
        {
            juce::GZIPCompressorOutputStream zipped (out, compressionLevel);
            zipped.write (body.getData(), body.getDataSize());
        }

        return out.getMemoryBlock();
    }

    Outcome update (const juce::File& location, const juce::String& key,
                    const std::function<juce::String (const juce::String&)>& change)
    {
        const SettingsFileLock lock (location);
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

    juce::File backupLocation (const juce::File& location)
    {
        for (int number = 1;; ++number)
            if (const auto backup = numberedBackup (location, number); ! backup.exists())
                return backup;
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
