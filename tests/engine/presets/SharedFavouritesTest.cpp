// The favourite marks in the settings file that every instance shares: several instances in one
// process, as a DAW with the flanger on several tracks, and instances in other processes, as a
// second host.

#include "PresetTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // An instance in a process of its own (tests/support/FavouritesPeer.cpp), driven one command
    // at a time: send returns once the peer has done it. A peer given a gate reads it as its
    // descriptor 3 (see "gated save").
    class PeerProcess
    {
    public:
        explicit PeerProcess (int gate = -1)
        {
            int ends[2] = { -1, -1 };
            if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, ends[1], STDIN_FILENO);
            posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);
            if (gate >= 0)
                posix_spawn_file_actions_adddup2 (&actions, gate, 3);

            // The test's own home folder reaches the peer through the environment.
            char* arguments[] = { const_cast<char*> (KOVRIN_FAVOURITES_PEER), nullptr };
            const bool spawned = ::posix_spawn (&pid, KOVRIN_FAVOURITES_PEER, &actions, nullptr, arguments, environ) == 0;
            posix_spawn_file_actions_destroy (&actions);

            ::close (ends[1]);
            socket = ends[0];
            if (! spawned)
                pid = -1;
            else
                ready = readLine() == "ready";
        }

        ~PeerProcess()
        {
            if (pid > 0)
                kill();

            if (socket >= 0)
                ::close (socket);
        }

        bool isReady() const { return ready; }

        // The peer's answer: "ok", "gone", or empty when it died.
        std::string send (const std::string& command)
        {
            return post (command) ? readLine() : std::string();
        }

        // Hands the peer a command without waiting for its answer, which readLine then reads.
        bool post (const std::string& command)
        {
            const auto line = command + "\n";
            return ::send (socket, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t> (line.size());
        }

        // The peer's next line; empty once it has ended and every line was read.
        std::string readLine()
        {
            std::string line;
            char c = 0;
            while (::read (socket, &c, 1) == 1 && c != '\n')
                line += c;
            return line;
        }

        // When a gated command began and ended, from its answer "ok START END"; none for another answer.
        std::optional<std::pair<long long, long long>> readSpan()
        {
            std::istringstream answer (readLine());
            std::string ok;
            long long start = 0, end = 0;
            answer >> ok >> start >> end;
            return ok == "ok" && answer ? std::optional<std::pair<long long, long long>> ({ start, end }) : std::nullopt;
        }

        // Destroys the peer's instance and waits for its exit; true when it ended well.
        bool release()
        {
            const bool answered = send ("release") == "ok";
            return wait() == 0 && answered;
        }

        // Ends the peer at once, as a crash or a killed host does.
        void kill()
        {
            ::kill (pid, SIGKILL);
            wait();
        }

        // Halts the peer where it is, and returns once it has halted.
        void stop()
        {
            ::kill (pid, SIGSTOP);
            int status = 0;
            while (::waitpid (pid, &status, WUNTRACED) < 0 && errno == EINTR) {}
        }

        void resume()
        {
            ::kill (pid, SIGCONT);
        }

    private:
        int wait()
        {
            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
            pid = -1;
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }

        pid_t pid = -1;
        int socket = -1;
        bool ready = false;
    };

    // True when two of the spans (start, end) overlap in time.
    bool anyOverlap (std::vector<std::pair<long long, long long>> spans)
    {
        std::sort (spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
        {
            if (spans[i].first < spans[i - 1].second)
                return true;

            spans[i].second = std::max (spans[i].second, spans[i - 1].second);
        }

        return false;
    }

    class SharedFavouritesTest : public TemporaryHome
    {
    protected:
        juce::String favourites() const { return favouritesOnDisk (settingsFile()); }

        // The lines of the favourites text on disk, whatever their order.
        std::set<juce::String> favouriteLines() const
        {
            juce::StringArray lines;
            lines.addLines (favourites());
            lines.removeEmptyStrings();
            return { lines.begin(), lines.end() };
        }

        // The names in the settings folder, sorted.
        std::vector<juce::String> settingsFolderContents() const
        {
            std::vector<juce::String> names;
            for (const auto& file : settingsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.push_back (file.getFileName());

            std::sort (names.begin(), names.end());
            return names;
        }

        bool holdsLeftoverTemporary() const
        {
            for (const auto& file : settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
                if (PresetSettings::isLeftoverTemporary (file, settingsFile()))
                    return true;

            return false;
        }

        juce::MemoryBlock settingsBytes() const
        {
            juce::MemoryBlock bytes;
            settingsFile().loadFileAsData (bytes);
            return bytes;
        }

        static void mark (PluginProcessor& processor, const juce::String& name, bool on = true)
        {
            auto* preset = presetNamed (processor, name, false);
            ASSERT_NE (preset, nullptr) << name;
            preset->setFavourite (on);
        }

        static bool isFavourite (PluginProcessor& processor, const juce::String& name)
        {
            const auto* preset = presetNamed (processor, name, false);
            return preset != nullptr && preset->favourite;
        }
    };
}

TEST_F (SharedFavouritesTest, InstancesMarkingDifferentPresetsKeepBothMarksWhicheverIsReleasedFirst)
{
    for (const bool firstReleasedFirst : { true, false })
    {
        for (const bool writtenAtTheClick : { true, false })
        {
            SCOPED_TRACE (juce::String (firstReleasedFirst ? "first released first" : "second released first")
                          + (writtenAtTheClick ? ", written at the click" : ", written at the release"));
            settingsFile().deleteFile();

            auto first = std::make_unique<FlangerProcessor>();
            auto second = std::make_unique<FlangerProcessor>();
            mark (*first, "BIG FLANGING");
            mark (*second, "BOUNCY");

            if (writtenAtTheClick)
            {
                first->saveFavourites();
                EXPECT_EQ (favourites(), "FACTORY/BIG FLANGING\n") << "a mark reaches the file at once";
                second->saveFavourites();
                EXPECT_TRUE (isFavourite (*second, "BIG FLANGING")) << "and the other instance sees it with its own";
            }

            (firstReleasedFirst ? first : second).reset();
            (firstReleasedFirst ? second : first).reset();

            EXPECT_EQ (favourites(), "FACTORY/BIG FLANGING\nFACTORY/BOUNCY\n");
        }
    }
}

TEST_F (SharedFavouritesTest, AnUnmarkIsNotBroughtBackByAnotherInstance)
{
    writeFavouritesOnDisk (settingsFile(), "FACTORY/ASTRAL\nFACTORY/HIGH\n");

    auto unmarking = std::make_unique<FlangerProcessor>();
    auto idle = std::make_unique<FlangerProcessor>();
    auto marking = std::make_unique<FlangerProcessor>();
    ASSERT_TRUE (isFavourite (*idle, "ASTRAL"));

    mark (*unmarking, "ASTRAL", false);
    unmarking->saveFavourites();
    EXPECT_EQ (favourites(), "FACTORY/HIGH\n");

    // One instance that changed nothing and one that marked another preset, both still holding
    // ASTRAL as marked, are released after it.
    mark (*marking, "CLICKY");
    idle.reset();
    marking.reset();
    unmarking.reset();

    EXPECT_EQ (favourites(), "FACTORY/CLICKY\nFACTORY/HIGH\n");
}

TEST_F (SharedFavouritesTest, AnInstanceKeepsWhatOthersWroteWhileItWasOpenLinesItDoesNotUnderstandIncluded)
{
    writeFavouritesOnDisk (settingsFile(), "FACTORY/4BARS\n");
    auto processor = std::make_unique<FlangerProcessor>();
    ASSERT_TRUE (isFavourite (*processor, "4BARS"));

    // Another process, or a later version, writes meanwhile.
    writeFavouritesOnDisk (settingsFile(), "FACTORY/4BARS\nFACTORY/ASTRAL\nNOT/OURS/AT ALL\nUSER/ELSEWHERE\n");

    mark (*processor, "CLICKY");
    mark (*processor, "4BARS", false);
    processor.reset();

    EXPECT_EQ (favourites(), "FACTORY/ASTRAL\nNOT/OURS/AT ALL\nFACTORY/CLICKY\nUSER/ELSEWHERE\n")
        << "only the changed presets' lines change, each new one in the preset list's order";

    // The marks made elsewhere show the next time the instance reads them (the browser shown).
    FlangerProcessor reader;
    writeFavouritesOnDisk (settingsFile(), "FACTORY/HIGH\n");
    reader.loadFavourites();
    EXPECT_TRUE (isFavourite (reader, "HIGH"));
    EXPECT_FALSE (isFavourite (reader, "ASTRAL")) << "a mark taken away elsewhere goes too";
}

TEST_F (SharedFavouritesTest, InstancesInTwoProcessesKeepBothMarksWhicheverEndsFirst)
{
    for (const bool firstEndsFirst : { true, false })
    {
        for (const bool writtenAtTheClick : { true, false })
        {
            SCOPED_TRACE (juce::String (firstEndsFirst ? "first ends first" : "second ends first")
                          + (writtenAtTheClick ? ", written at the click" : ", written at the release"));
            settingsFile().deleteFile();

            PeerProcess first, second;
            ASSERT_TRUE (first.isReady() && second.isReady());
            EXPECT_EQ (first.send ("mark BIG FLANGING"), "ok");
            EXPECT_EQ (second.send ("mark BOUNCY"), "ok");

            if (writtenAtTheClick)
            {
                EXPECT_EQ (first.send ("save"), "ok");
                EXPECT_EQ (second.send ("save"), "ok");
            }

            EXPECT_TRUE ((firstEndsFirst ? first : second).release());
            EXPECT_TRUE ((firstEndsFirst ? second : first).release());

            EXPECT_EQ (favourites(), "FACTORY/BIG FLANGING\nFACTORY/BOUNCY\n");
        }
    }

    // An instance here and one in another process.
    settingsFile().deleteFile();
    {
        FlangerProcessor here;
        mark (here, "HIGH");
        PeerProcess there;
        ASSERT_TRUE (there.isReady());
        EXPECT_EQ (there.send ("mark CLICKY"), "ok");
        EXPECT_TRUE (there.release());
    }
    EXPECT_EQ (favourites(), "FACTORY/CLICKY\nFACTORY/HIGH\n");
}

TEST_F (SharedFavouritesTest, AFileSpoiltWhileAnInstanceIsOpenIsPutAsideBeforeItsChangeIsWritten)
{
    FlangerProcessor processor;
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile().replaceWithText ("favorites: FACTORY/4BARS"));

    mark (processor, "HIGH");
    processor.saveFavourites();

    EXPECT_EQ (settingsFile().getSiblingFile ("KOVRIN Flanger.settings.bak").loadFileAsString(), "favorites: FACTORY/4BARS");
    EXPECT_EQ (favourites(), "FACTORY/HIGH\n");
}

TEST_F (SharedFavouritesTest, ReadingTheFileTakesOtherInstancesMarksKeepsItsOwnUnwrittenChangesAndWritesNothing)
{
    writeFavouritesOnDisk (settingsFile(), "FACTORY/ASTRAL\nFACTORY/HIGH\n");
    FlangerProcessor processor;
    mark (processor, "CLICKY");
    mark (processor, "HIGH", false);

    // Another instance changes the file meanwhile.
    writeFavouritesOnDisk (settingsFile(), "FACTORY/4BARS\nFACTORY/ASTRAL\nFACTORY/HIGH\n");
    const auto before = settingsBytes();

    processor.loadFavourites();

    EXPECT_EQ (settingsBytes(), before) << "reading wrote the file";
    EXPECT_TRUE (isFavourite (processor, "4BARS")) << "the other instance's mark shows";
    EXPECT_TRUE (isFavourite (processor, "CLICKY")) << "the instance's own mark stays";
    EXPECT_FALSE (isFavourite (processor, "HIGH")) << "and so does its own unmark";
    EXPECT_TRUE (processor.presetStore.hasFavouriteChanges()) << "both still to be written";

    processor.saveFavourites();
    EXPECT_EQ (favourites(), "FACTORY/4BARS\nFACTORY/ASTRAL\nFACTORY/CLICKY\n");
    EXPECT_FALSE (processor.presetStore.hasFavouriteChanges());
}

// An instance does not read a file again that is as this process last read or wrote it. Another
// process that replaces it with a file of the same size and the same modification time (a file
// system that keeps whole seconds, or a copy that keeps its times) still shows its marks at the
// next browser show.
TEST_F (SharedFavouritesTest, AFileReplacedByOneOfTheSameSizeAndTimeIsReadAgain)
{
    const auto path = settingsFile().getFullPathName();
    // The file an instance writes holding these favourites alone, written aside.
    const auto scratch = settingsFile().getParentDirectory().getSiblingFile ("scratch.settings");
    const auto fileWith = [&scratch] (const juce::String& favourites)
    {
        scratch.deleteFile();
        PresetSettings::update (scratch, "favorites", [&] (const juce::String&) { return favourites; });
        juce::MemoryBlock bytes;
        scratch.loadFileAsData (bytes);
        return bytes;
    };
    const auto status = [&path]
    {
        struct stat s {};
        EXPECT_EQ (::stat (path.toRawUTF8(), &s), 0);
        return s;
    };

    // The mark another process makes: a preset whose line makes a file as long as ASTRAL's.
    const auto astral = fileWith ("FACTORY/ASTRAL\n");
    juce::String otherMark;
    for (const auto* name : { "BOUNCY", "CLICKY" })
        if (otherMark.isEmpty() && fileWith ("FACTORY/" + juce::String (name) + "\n").getSize() == astral.getSize())
            otherMark = name;
    ASSERT_TRUE (otherMark.isNotEmpty());

    for (const bool writtenByTheInstance : { false, true })
    {
        SCOPED_TRACE (writtenByTheInstance ? "as an instance wrote it" : "as an instance read it");
        ASSERT_TRUE (settingsFile().getParentDirectory().deleteRecursively());
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
        if (! writtenByTheInstance)
            ASSERT_TRUE (settingsFile().replaceWithData (astral.getData(), astral.getSize()));

        FlangerProcessor processor;
        if (writtenByTheInstance)
        {
            mark (processor, "ASTRAL");
            processor.saveFavourites();
            ASSERT_EQ (settingsBytes(), astral);
        }
        ASSERT_TRUE (isFavourite (processor, "ASTRAL"));

        // The other process replaces the file whole, as every writer does, and sets its time back.
        const auto before = status();
        const auto replacement = fileWith ("FACTORY/" + otherMark + "\n");
        ASSERT_TRUE (settingsFile().replaceWithData (replacement.getData(), replacement.getSize()));
        const timespec times[2] = { before.st_atim, before.st_mtim };
        ASSERT_EQ (::utimensat (AT_FDCWD, path.toRawUTF8(), times, 0), 0);

        const auto after = status();
        ASSERT_EQ (after.st_size, before.st_size);
        ASSERT_EQ (after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ (after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        processor.loadFavourites();
        EXPECT_TRUE (isFavourite (processor, otherMark)) << "the other process's mark does not show";
        EXPECT_FALSE (isFavourite (processor, "ASTRAL")) << "the mark it took away stays";

        FlangerProcessor created;
        EXPECT_TRUE (isFavourite (created, otherMark)) << "nor in an instance created now";
    }
}

TEST_F (SharedFavouritesTest, AWriteThatFailsLeavesTheFileAsItWasAndTheChangeIsWrittenAtTheNextChance)
{
    // The file as another instance (or a later version) left it, with a key of its own.
    const auto writeOriginal = [this]
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
        juce::PropertiesFile file (settingsFile(), PresetSettings::options ("KOVRIN Flanger"));
        file.setValue ("favorites", "FACTORY/4BARS\nFACTORY/HIGH\n");
        file.setValue ("window", "100 200");
        ASSERT_TRUE (file.save());
    };

    // The size of the file the change makes, made aside.
    const juce::String changed ("FACTORY/4BARS\nFACTORY/ASTRAL\nFACTORY/HIGH\n");
    writeOriginal();
    ASSERT_EQ (PresetSettings::update (settingsFile(), "favorites", [&] (const juce::String&) { return changed; }),
               PresetSettings::Outcome::written);
    const auto changedSize = settingsFile().getSize();

    // A write that fails at once, one that fails after a few bytes (a short write first), and one
    // that fails at the last byte.
    for (const juce::int64 limit : { juce::int64 (0), juce::int64 (4), changedSize - 1 })
    {
        SCOPED_TRACE ("file size limit " + juce::String (limit));
        settingsFile().getParentDirectory().deleteRecursively();
        writeOriginal();
        const auto original = settingsBytes();

        PeerProcess peer;
        ASSERT_TRUE (peer.isReady());
        ASSERT_EQ (peer.send ("limit file size " + std::to_string (limit)), "ok");
        ASSERT_EQ (peer.send ("mark ASTRAL"), "ok");
        ASSERT_EQ (peer.send ("save"), "ok");

        EXPECT_EQ (peer.send ("pending"), "yes") << "the failed write counts as written";
        EXPECT_EQ (settingsBytes(), original) << "the old file was replaced";
        EXPECT_EQ (settingsFolderContents(), (std::vector<juce::String> { "KOVRIN Flanger.settings", "KOVRIN Flanger.settings.lock" }));

        // Room again: the next save writes the change.
        ASSERT_EQ (peer.send ("limit file size none"), "ok");
        ASSERT_EQ (peer.send ("save"), "ok");
        EXPECT_EQ (peer.send ("pending"), "no");
        EXPECT_TRUE (peer.release());

        EXPECT_EQ (favourites(), changed);
        EXPECT_EQ (juce::PropertiesFile (settingsFile(), PresetSettings::options ("KOVRIN Flanger")).getValue ("window"), "100 200");
        EXPECT_EQ (settingsFolderContents(), (std::vector<juce::String> { "KOVRIN Flanger.settings", "KOVRIN Flanger.settings.lock" }));
    }
}

TEST_F (SharedFavouritesTest, ProcessesMarkingAtTheSameMomentKeepEveryMark)
{
    const char* const names[] = { "4BARS", "ASTRAL", "BIG FLANGING", "BOUNCY", "CLICKY", "HIGH", "STEREO FLANGER" };
    constexpr size_t count = std::size (names);

    // One pipe opens the gate for every peer at once: each waits for a byte of it.
    int gate[2] = { -1, -1 };
    ASSERT_EQ (::pipe2 (gate, O_CLOEXEC), 0);

    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (size_t i = 0; i < count; ++i)
    {
        peers.push_back (std::make_unique<PeerProcess> (gate[0]));
        ASSERT_TRUE (peers.back()->isReady());
    }

    // Rounds go on until the saves of several processes overlapped in time in enough rounds: two
    // overlapping read-merge-writes without the lock would lose one of the two changes.
    constexpr int roundsNeeded = 20;
    int overlappingRounds = 0;

    for (int round = 0; round < 200 && overlappingRounds < roundsNeeded; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        const bool marking = round % 2 == 0;

        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ (peers[i]->send ((marking ? "mark " : "unmark ") + std::string (names[i])), "ok");

        for (auto& peer : peers)
            ASSERT_TRUE (peer->post ("gated save"));

        for (auto& peer : peers)
            ASSERT_EQ (peer->readLine(), "armed");

        const std::string bytes (count, 'x');
        ASSERT_EQ (::write (gate[1], bytes.data(), bytes.size()), static_cast<ssize_t> (bytes.size()));

        std::vector<std::pair<long long, long long>> saves;
        for (auto& peer : peers)
        {
            const auto span = peer->readSpan();
            ASSERT_TRUE (span.has_value());
            saves.push_back (*span);
        }

        if (anyOverlap (saves))
            ++overlappingRounds;

        // A change that found the lock taken is written at the peer's next save.
        for (auto& peer : peers)
            for (int attempt = 0; attempt < 1000 && peer->send ("pending") == "yes"; ++attempt)
                ASSERT_EQ (peer->send ("save"), "ok");

        std::set<juce::String> expected;
        if (marking)
            for (const auto* name : names)
                expected.insert ("FACTORY/" + juce::String (name));

        ASSERT_EQ (favouriteLines(), expected) << (marking ? "a mark was lost" : "an unmark was lost");
    }

    EXPECT_GE (overlappingRounds, roundsNeeded) << "the saves never overlapped, so nothing was shown";

    for (auto& peer : peers)
        EXPECT_TRUE (peer->release());

    ::close (gate[0]);
    ::close (gate[1]);
}

TEST_F (SharedFavouritesTest, AProcessKilledWhileItHoldsTheLockLeavesEveryWrittenMarkAndTheNextWriteClearsItsTemporary)
{
    const auto lockFile = PresetSettings::lockLocation (settingsFile());

    // Each round catches a peer that marks preset after preset, writing each: the test finds the
    // lock taken (in every other round also the peer's temporary file there, so in the middle of
    // a write), halts the peer, finds the same still so, and kills it.
    constexpr int killsNeeded = 3;
    int lockKills = 0, midWriteKills = 0;

    for (int round = 0; round < 100 && (lockKills < killsNeeded || midWriteKills < killsNeeded); ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        const bool inTheMiddleOfAWrite = round % 2 == 1;
        settingsFile().getParentDirectory().deleteRecursively();
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());

        const int probe = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE (probe, 0);

        // Taken, and held by the peer: nobody else takes it.
        const auto caught = [&]
        {
            if (::flock (probe, LOCK_EX | LOCK_NB) == 0)
            {
                ::flock (probe, LOCK_UN);
                return false;
            }

            return ! inTheMiddleOfAWrite || holdsLeftoverTemporary();
        };

        PeerProcess peer;
        ASSERT_TRUE (peer.isReady());
        ASSERT_TRUE (peer.post ("mark each"));

        bool killed = false;
        bool midWrite = false;
        for (long probes = 0; probes < 100000 && ! killed; ++probes)
        {
            if (! caught())
                continue;

            peer.stop();
            if (! caught())
            {
                peer.resume();
                continue;
            }

            midWrite = holdsLeftoverTemporary();
            peer.kill();
            killed = true;
        }

        ::close (probe);
        if (! killed)
            continue; // the peer marked every preset first

        // What the peer reported written before it died.
        std::set<juce::String> written;
        for (auto line = peer.readLine(); ! line.empty(); line = peer.readLine())
            if (juce::String (line).startsWith ("saved "))
                written.insert (juce::String (line).fromFirstOccurrenceOf ("saved ", false, false));

        const auto contents = PresetSettings::readShared (settingsFile());
        if (! written.empty())
            ASSERT_EQ (contents->found, PresetSettings::Found::settings) << "the file is no longer readable";

        std::set<juce::String> marked;
        for (const auto& line : favouriteLines())
            marked.insert (line.fromFirstOccurrenceOf ("/", false, false));

        EXPECT_TRUE (std::includes (marked.begin(), marked.end(), written.begin(), written.end())) << "a written mark was lost";
        EXPECT_LE (marked.size(), written.size() + 1) << "more marks than the peer made";

        // The next instance shows them, and its first write clears what the killed writer left.
        FlangerProcessor next;
        for (const auto& name : written)
            EXPECT_TRUE (isFavourite (next, name)) << name;

        EXPECT_EQ (midWrite, holdsLeftoverTemporary()) << "the kill left no temporary file, or one appeared since";
        mark (next, "HIGH", ! isFavourite (next, "HIGH"));
        next.saveFavourites();
        EXPECT_FALSE (next.presetStore.hasFavouriteChanges());
        EXPECT_FALSE (holdsLeftoverTemporary()) << "a temporary file of the killed writer is left";

        ++(inTheMiddleOfAWrite ? midWriteKills : lockKills);
    }

    EXPECT_GE (lockKills, killsNeeded) << "too few kills while the peer held the lock";
    EXPECT_GE (midWriteKills, killsNeeded) << "too few kills in the middle of a write";
}

TEST_F (SharedFavouritesTest, InstancesComeAndGoWithoutWaitingWhileAnotherProcessHoldsTheLockAndTheirChangesWaitForIt)
{
    writeFavouritesOnDisk (settingsFile(), "FACTORY/HIGH\n");

    PeerProcess holder;
    ASSERT_TRUE (holder.isReady());
    ASSERT_EQ (holder.send ("hold lock"), "ok");

    const auto lockHeld = [this]
    {
        const int probe = ::open (PresetSettings::lockLocation (settingsFile()).getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
        const bool held = probe >= 0 && ::flock (probe, LOCK_EX | LOCK_NB) != 0;
        ::close (probe);
        return held;
    };

    // Created, marked and released while the holder holds the lock: the release does not wait for
    // it, and sets its change aside beside the file.
    {
        FlangerProcessor released;
        EXPECT_TRUE (isFavourite (released, "HIGH"));
        mark (released, "CLICKY");
    }
    EXPECT_TRUE (lockHeld()) << "the release ended only once the lock was free";

    FlangerProcessor processor;
    EXPECT_TRUE (lockHeld()) << "the creation ended only once the lock was free";
    EXPECT_TRUE (isFavourite (processor, "HIGH")) << "the file's marks are read without the lock";
    EXPECT_TRUE (isFavourite (processor, "CLICKY")) << "and so is the change the release set aside";

    mark (processor, "ASTRAL");
    processor.saveFavourites();
    EXPECT_TRUE (lockHeld());
    EXPECT_TRUE (processor.presetStore.hasFavouriteChanges()) << "the change waits";
    EXPECT_EQ (favourites(), "FACTORY/HIGH\n") << "nothing written past the lock";

    ASSERT_EQ (holder.send ("free lock"), "ok");
    processor.saveFavourites();
    EXPECT_EQ (favourites(), "FACTORY/ASTRAL\nFACTORY/CLICKY\nFACTORY/HIGH\n");
    EXPECT_EQ (settingsFolderContents(), (std::vector<juce::String> { "KOVRIN Flanger.settings", "KOVRIN Flanger.settings.lock" }));
    EXPECT_FALSE (processor.presetStore.hasFavouriteChanges());
    EXPECT_TRUE (holder.release());
}

// Processes released at the same moment, as a DAW's several hosts closing together, each with marks
// whose click-time write found the lock taken. A write of a long file holds the lock longer than a
// click's try, so most releases find it taken: each sets its marks aside rather than wait, and not
// one mark is lost, however long the others' writes take.
TEST_F (SharedFavouritesTest, ProcessesReleasedAtTheSameMomentWriteEveryPendingMark)
{
    constexpr size_t peerCount = 8;
    constexpr size_t marksEach = 3;
    constexpr int rounds = 5;

    std::vector<juce::String> names, lines;
    {
        FlangerProcessor lister;
        for (const auto& preset : lister.presets)
        {
            if (! preset->isUser && preset->group != nullptr && names.size() < peerCount * marksEach)
            {
                names.push_back (preset->name);
                lines.push_back (preset->group->name + "/" + preset->name);
            }
        }
    }
    ASSERT_EQ (names.size(), peerCount * marksEach);

    // Marks of presets this machine does not have, kept by every write: 5,000 of them, or more if
    // a write of that many holds the lock no longer than a click's brief try on this machine.
    juce::String markedElsewhere;
    int markedElsewhereCount = 0;
    const auto writeHoldsTheLock = [&]
    {
        settingsFile().getParentDirectory().deleteRecursively();
        writeFavouritesOnDisk (settingsFile(), markedElsewhere);

        const auto start = std::chrono::steady_clock::now();
        const auto outcome = PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& held)
        {
            return held + "FACTORY/HIGH\n";
        });
        EXPECT_EQ (outcome, PresetSettings::Outcome::written);
        return std::chrono::steady_clock::now() - start;
    };

    for (auto wanted = 5000; markedElsewhereCount < 80000; wanted *= 2)
    {
        for (; markedElsewhereCount < wanted; ++markedElsewhereCount)
            markedElsewhere << "USER/FROM ANOTHER MACHINE " << markedElsewhereCount << "\n";

        if (writeHoldsTheLock() > 2 * PresetSettings::briefWait)
            break;
    }
    ASSERT_GT (writeHoldsTheLock(), PresetSettings::briefWait) << "a write is too quick for the releases to meet";
    RecordProperty ("linesMarkedElsewhere", markedElsewhereCount);

    const auto lockFile = PresetSettings::lockLocation (settingsFile());
    size_t lost = 0;
    int roundsWithOverlap = 0, setAside = 0;
    long long longestRelease = 0;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        settingsFile().getParentDirectory().deleteRecursively();
        writeFavouritesOnDisk (settingsFile(), markedElsewhere);

        int gate[2] = { -1, -1 };
        ASSERT_EQ (::pipe2 (gate, O_CLOEXEC), 0);

        // The test holds the lock while the peers click, so each click leaves its marks pending.
        const int held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ (::flock (held, LOCK_EX), 0);

        std::vector<std::unique_ptr<PeerProcess>> peers;
        for (size_t p = 0; p < peerCount; ++p)
        {
            peers.push_back (std::make_unique<PeerProcess> (gate[0]));
            ASSERT_TRUE (peers.back()->isReady());

            for (size_t m = 0; m < marksEach; ++m)
                ASSERT_EQ (peers.back()->send ("mark " + names[p * marksEach + m].toStdString()), "ok");

            ASSERT_EQ (peers.back()->send ("save"), "ok");
            ASSERT_EQ (peers.back()->send ("pending"), "yes");
            ASSERT_TRUE (peers.back()->post ("gated release"));
            ASSERT_EQ (peers.back()->readLine(), "armed");
        }

        ::close (held);
        const std::string bytes (peerCount, 'x');
        ASSERT_EQ (::write (gate[1], bytes.data(), bytes.size()), static_cast<ssize_t> (bytes.size()));

        std::vector<std::pair<long long, long long>> releases;
        for (auto& peer : peers)
        {
            const auto span = peer->readSpan();
            ASSERT_TRUE (span.has_value());
            releases.push_back (*span);
            longestRelease = std::max (longestRelease, span->second - span->first);
            peer->kill(); // already ended: only reaped
        }

        ::close (gate[0]);
        ::close (gate[1]);

        roundsWithOverlap += anyOverlap (releases) ? 1 : 0;

        int setAsideNow = 0;
        for (const auto& name : settingsFolderContents())
            setAsideNow += name.startsWith ("KOVRIN Flanger.settings.pending-") ? 1 : 0;
        setAside += setAsideNow;

        // Every mark shows in an instance created now, and the next write puts every one in the
        // file, leaving nothing beside it.
        {
            FlangerProcessor reader;
            for (const auto& name : names)
                lost += isFavourite (reader, name) ? 0 : 1;
        }

        ASSERT_EQ (PresetSettings::update (settingsFile(), "favorites", [] (const juce::String& held) { return held; }),
                   setAsideNow > 0 ? PresetSettings::Outcome::written : PresetSettings::Outcome::unchanged);
        const auto marked = favouriteLines();
        for (const auto& line : lines)
            EXPECT_EQ (marked.count (line), 1u) << line;

        EXPECT_EQ (marked.size(), static_cast<size_t> (markedElsewhereCount) + lines.size());
        EXPECT_EQ (settingsFolderContents(), (std::vector<juce::String> { "KOVRIN Flanger.settings", "KOVRIN Flanger.settings.lock" }));
    }

    EXPECT_EQ (lost, 0u) << "marks lost, of " << rounds * names.size();
    EXPECT_GT (roundsWithOverlap, 0) << "the releases never met, so nothing was shown";
    RecordProperty ("marksLost", static_cast<int> (lost));
    RecordProperty ("marksSetAside", setAside);
    RecordProperty ("longestReleaseMicroseconds", static_cast<int> (longestRelease / 1000));
}
