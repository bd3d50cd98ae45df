// The favourite marks in the settings file that every instance shares: several instances in one
// process, as a DAW with the flanger on several tracks, and instances in other processes, as a
// second host.

#include "PresetTestSupport.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's environment, declared here so posix_spawn can hand it on whole to each peer.
extern char** environ;

namespace
{
    // An instance in a process of its own (tests/support/FavouritesPeer.cpp), driven one command
    // at a time: each call returns once the peer has done it.
    class PeerProcess
    {
    public:
        // Starts the peer and blocks until its first line arrives. Each failure leaves ready
        // false: no socket pair (socket and pid stay -1), no spawn (pid set back to -1), or a
        // first line other than "ready". Tests that check isReady then stop at once instead of
        // sending commands into nothing.
        PeerProcess()
        {
            int ends[2] = { -1, -1 };
            // SOCK_CLOEXEC keeps both ends from passing into the peer through exec. The peer gets
            // only the dup2 copies, because dup2 does not carry the close-on-exec flag over to the
            // new descriptor.
            if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            // One socket end serves as both stdin and stdout, so the peer reads commands and
            // writes its answers over the same connection.
            posix_spawn_file_actions_adddup2 (&actions, ends[1], STDIN_FILENO);
            posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);

            // The test's own home folder reaches the peer through the environment.
            char* arguments[] = { const_cast<char*> (KOVRIN_FAVOURITES_PEER), nullptr };
            const bool spawned = ::posix_spawn (&pid, KOVRIN_FAVOURITES_PEER, &actions, nullptr, arguments, environ) == 0;
            posix_spawn_file_actions_destroy (&actions);

            ::close (ends[1]);
            // The parent's copy of ends[1] was closed above, so the peer holds the only other end.
            // Once it exits, read returns end of file and readLine gives back what it has instead
            // of waiting forever.
            socket = ends[0];
            if (! spawned)
                pid = -1;
            else
                ready = readLine() == "ready";
        }

        // A peer still running here, with pid above zero, is killed and reaped. release and kill
        // both go through wait, which sets pid to -1, so a peer that has already ended is not
        // killed a second time.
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
            const auto line = command + "\n";
            // MSG_NOSIGNAL turns a write to a dead peer into a failed send instead of a SIGPIPE
            // that would end the test run. A short write counts as a failure too, and the caller
            // gets the empty answer.
            if (::send (socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t> (line.size()))
                return {};

            return readLine();
        }

        // Destroys the peer's instance and waits for its exit; true when it ended well.
        bool release()
        {
            // The answer is read before waiting, because wait blocks until the peer exits, and the
            // peer only exits after it has handled "release".
            const bool answered = send ("release") == "ok";
            return wait() == 0 && answered;
        }

        // Ends the peer at once, as a crash or a killed host does.
        void kill()
        {
            ::kill (pid, SIGKILL);
            wait();
        }

    private:
        std::string readLine()
        {
            std::string line;
            char c = 0;
            // Reads one byte at a time so nothing past the newline is taken from the socket. On
            // end of file or an error it returns the part read so far, e.g. "" when the peer died
            // before it answered.
            while (::read (socket, &c, 1) == 1 && c != '\n')
                line += c;
            return line;
        }

        int wait()
        {
            int status = 0;
            // waitpid is retried when a signal interrupts it. Only a normal exit yields an exit
            // code; a peer ended by a signal, as kill does with SIGKILL, gives -1.
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
            pid = -1;
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }

        pid_t pid = -1;
        int socket = -1;
        bool ready = false;
    };

    class SharedFavouritesTest : public TemporaryHome
    {
    protected:
        juce::String favourites() const { return favouritesOnDisk (settingsFile()); }

        static void mark (PluginProcessor& processor, const juce::String& name, bool on = true)
        {
            // A failed ASSERT here returns only from this helper, not from the test, but gtest
            // still records the failure.
            auto* preset = presetNamed (processor, name, false);
            ASSERT_NE (preset, nullptr) << name;
            preset->setFavourite (on);
        }

        static bool isFavourite (PluginProcessor& processor, const juce::String& name)
        {
            const auto* preset = presetNamed (processor, name, false);
            // A name that matches no preset counts as not marked.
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
            // Each of the four rounds starts without a settings file, so marks from an earlier
            // round cannot satisfy a later one.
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
                // Saving takes in the marks already in the file, so second now holds first's mark
                // alongside its own.
                EXPECT_TRUE (isFavourite (*second, "BIG FLANGING")) << "and the other instance sees it with its own";
            }

            (firstReleasedFirst ? first : second).reset();
            (firstReleasedFirst ? second : first).reset();

            // The file lists both marks, in the same order, whichever instance is released last.
            // So the last writer neither drops the other's line nor reorders the file.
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
    // Instances read the file when they are built, so all three start with ASTRAL marked.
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

    // Only the instance that marked CLICKY changed that line. The two released after the unmark
    // leave ASTRAL out, so an instance writes back only the presets whose marks it changed.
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
    // The file is rewritten after reader was built, so HIGH can only show through the explicit
    // reload.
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
            // A failed ASSERT inside the loop ends the whole test, not just this round.
            ASSERT_TRUE (first.isReady() && second.isReady());
            EXPECT_EQ (first.send ("mark BIG FLANGING"), "ok");
            EXPECT_EQ (second.send ("mark BOUNCY"), "ok");

            if (writtenAtTheClick)
            {
                EXPECT_EQ (first.send ("save"), "ok");
                EXPECT_EQ (second.send ("save"), "ok");
            }

            // Each release is true only if the peer answered "ok" and also exited with status 0.
            EXPECT_TRUE ((firstEndsFirst ? first : second).release());
            EXPECT_TRUE ((firstEndsFirst ? second : first).release());

            EXPECT_EQ (favourites(), "FACTORY/BIG FLANGING\nFACTORY/BOUNCY\n");
        }
    }

    // An instance here and one in another process.
    settingsFile().deleteFile();
    {
        // here is destroyed at the closing brace, after the peer has written. It writes last and
        // must still keep CLICKY from the peer.
        FlangerProcessor here;
        mark (here, "HIGH");
        PeerProcess there;
        ASSERT_TRUE (there.isReady());
        EXPECT_EQ (there.send ("mark CLICKY"), "ok");
        EXPECT_TRUE (there.release());
    }
    EXPECT_EQ (favourites(), "FACTORY/CLICKY\nFACTORY/HIGH\n");
}

TEST_F (SharedFavouritesTest, AMarkSurvivesItsProcessBeingKilled)
{
    PeerProcess peer;
    ASSERT_TRUE (peer.isReady());
    EXPECT_EQ (peer.send ("mark STEREO FLANGER"), "ok");
    EXPECT_EQ (peer.send ("save"), "ok");
    // SIGKILL gives the peer no chance to clean up, so the line checked below can only come from
    // the save.
    peer.kill();

    EXPECT_EQ (favourites(), "FACTORY/STEREO FLANGER\n");

    FlangerProcessor next;
    EXPECT_TRUE (isFavourite (next, "STEREO FLANGER"));
}

TEST_F (SharedFavouritesTest, AChangeWaitsWhileAnotherProcessHoldsTheFileAndIsWrittenOnceItIsFree)
{
    FlangerProcessor processor;
    mark (processor, "ASTRAL");

    // Another open of the lock file takes it as another process would.
    const auto lockFile = PresetSettings::lockLocation (settingsFile());
    ASSERT_TRUE (lockFile.getParentDirectory().createDirectory().wasOk());
    // flock locks belong to the open file description, so this separate open conflicts with the
    // processor's own lock even within one process.
    const int held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE (held, 0);
    ASSERT_EQ (::flock (held, LOCK_EX), 0);

    // The test runs on one thread, so this save has to return while the lock is held; if it waited
    // for the lock, the test would never reach close.
    processor.saveFavourites();
    EXPECT_EQ (favourites(), "") << "nothing written past the lock";
    EXPECT_TRUE (processor.presetStore.hasFavouriteChanges()) << "the change waits";

    ::close (held);
    processor.saveFavourites();
    EXPECT_EQ (favourites(), "FACTORY/ASTRAL\n");
    EXPECT_FALSE (processor.presetStore.hasFavouriteChanges());
}

TEST_F (SharedFavouritesTest, AFileSpoiltWhileAnInstanceIsOpenIsPutAsideBeforeItsChangeIsWritten)
{
    FlangerProcessor processor;
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
    // This text is not in the form favouritesOnDisk lists, so the instance finds the file spoilt
    // when it saves.
    ASSERT_TRUE (settingsFile().replaceWithText ("favorites: FACTORY/4BARS"));

    mark (processor, "HIGH");
    processor.saveFavourites();

    EXPECT_EQ (settingsFile().getSiblingFile ("KOVRIN Flanger.settings.bak").loadFileAsString(), "favorites: FACTORY/4BARS");
    EXPECT_EQ (favourites(), "FACTORY/HIGH\n");
}
