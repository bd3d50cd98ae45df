#include "PresetSettings.h"

#include "PresetInput.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace
{
    constexpr juce::int64 maxFileBytes = static_cast<juce::int64> (PresetInput::maxDocumentBytes);
    constexpr juce::int64 maxUnpackedBytes = 16 * maxFileBytes;

    // JUCE's marks for its binary settings formats, plain and compressed.
    constexpr int plainMagic = static_cast<int> (juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
    constexpr int compressedMagic = static_cast<int> (juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

    // The body of a binary settings file, unpacked; false when it unpacks beyond any size we write.
    bool readBody (juce::FileInputStream& stream, bool compressed, juce::MemoryBlock& body)
    {
        juce::SubregionStream rest (&stream, 4, -1, false);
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

    // True when the body holds exactly what JUCE writes: a count, then that many pairs of
    // zero-terminated key and value texts, and nothing after them. A body cut short (truncated
    // compressed data, say) fails: JUCE would read the part before the cut and lose the rest.
    bool holdsCompleteProperties (const juce::MemoryBlock& body)
    {
        const auto* bytes = static_cast<const char*> (body.getData());
        const auto size = body.getSize();

        if (size < 4)
            return false;

        const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes));
        if (count < 0)
            return false;

        size_t position = 4;

        for (juce::int64 text = 0; text < 2 * static_cast<juce::int64> (count); ++text)
        {
            const auto* end = static_cast<const char*> (std::memchr (bytes + position, 0, size - position));
            if (end == nullptr || (text % 2 == 0 && end == bytes + position))
                return false; // cut off, or an empty key, which JUCE never writes

            position = static_cast<size_t> (end - bytes) + 1;
        }

        return position == size;
    }

    bool keepAsBackup (const juce::File& location)
    {
        return location.moveFileTo (PresetSettings::backupLocation (location));
    }

    // Whoever holds the lock only reads and writes a file of a few kilobytes; a wait longer than
    // this means a holder that hangs, and the caller keeps its change for a later try instead of
    // holding up the message thread or a host's release.
    constexpr auto longestWait = std::chrono::milliseconds (500);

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

            if (! instancesMutex().try_lock_until (deadline))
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
        static std::timed_mutex& instancesMutex()
        {
            static std::timed_mutex mutex;
            return mutex;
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

            for (;;)
            {
                if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
                    return true;

                if (errno != EWOULDBLOCK && errno != EINTR)
                    return false;

                if (std::chrono::steady_clock::now() >= deadline)
                    return false;

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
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

    // Opens the file at location as settings, putting an unusable file aside first; null when such
    // a file cannot be put aside.
    std::unique_ptr<juce::PropertiesFile> openUsable (const juce::File& location, const juce::String& productName)
    {
        // The favourite marks are the user's: a file that cannot be used is put aside before a
        // new one can replace it, never overwritten.
        if (location.exists() && ! PresetSettings::isUsable (location) && ! keepAsBackup (location))
            return {};

        auto file = std::make_unique<juce::PropertiesFile> (location, PresetSettings::options (productName));
        if (file->isValidFile())
            return file;

        file.reset();
        if (! keepAsBackup (location))
            return {};

        return std::make_unique<juce::PropertiesFile> (location, PresetSettings::options (productName));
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

    bool isUsable (const juce::File& location)
    {
        if (! location.exists())
            return true;

        if (! PresetInput::isRegularFile (location) || location.getSize() > maxFileBytes)
            return false;

        juce::FileInputStream stream (location);
        if (! stream.openedOk())
            return false;

        const int magic = stream.readInt();
        if (magic == plainMagic || magic == compressedMagic)
        {
            juce::MemoryBlock body;
            return readBody (stream, magic == compressedMagic, body) && holdsCompleteProperties (body);
        }

        // XML, as far as it can be parsed safely; JUCE's own reading decides the rest.
        juce::String text;
        return PresetInput::readText (location, text)
               && PresetInput::isSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::File backupLocation (const juce::File& location)
    {
        const auto backup = location.getSiblingFile (location.getFileName() + ".bak");
        return backup.exists() ? backup.getNonexistentSibling() : backup;
    }

    juce::File lockLocation (const juce::File& location)
    {
        return location.getSiblingFile (location.getFileName() + ".lock");
    }

    bool update (const juce::File& location, const juce::String& productName, const juce::String& key,
                 const std::function<juce::String (const juce::String&)>& change)
    {
        const SettingsFileLock lock (location);
        if (! lock.isLocked())
            return false;

        const auto file = openUsable (location, productName);
        if (file == nullptr)
            return false;

        const auto before = file->getValue (key);
        const auto after = change (before);
        if (after == before)
            return true;

        file->setValue (key, after);
        if (file->save())
            return true;

        // Nothing half-done is left for the object's destructor to save.
        file->setNeedsToBeSaved (false);
        return false;
    }
}
