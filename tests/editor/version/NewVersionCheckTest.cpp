// The new-version check against plain-HTTP servers of our own on 127.0.0.1: which replies show the
// header's notice, which redirects are followed, what goes on the wire, that checks made while one
// is under way join it, that neither opening nor closing the editor waits on the network, that a
// check left behind delivers nothing, and that JUCE's shutdown ends the check under way at once,
// whatever holds it up.

#include "tests/editor/EditorFixture.h"

#include "tests/support/NetworkHolds.h"

#include "editor/version/NewVersionCheck.h"
#include "editor/PluginHeader.h"
#include "editor/version/RedirectRule.h"

#include <array>
#include <limits>
#include <tuple>

namespace
{
    const juce::String versionTarget = "/LICENSES/version.php?product_identifier=kvrnflanger";

    // A header as the flanger's design makes it (no logos needed here), asking this site.
    std::unique_ptr<PluginHeader> makeHeader (const juce::String& site)
    {
        return std::make_unique<PluginHeader> (nullptr, juce::Image(), juce::Image(), nullptr, std::vector<juce::String> {}, false,
                                               "kvrnflanger", site);
    }

    // Whether the header shows the notice once its check has ended and its answer, if any, has
    // reached the message thread.
    bool showsNoticeAfterCheck (PluginHeader& header)
    {
        EXPECT_TRUE (header.versionCheck->waitUntilFinished (20000));
        drainMessages();
        return header.newVersionNotice.isVisible();
    }

    // What JUCE's shutdown does once the last instance has gone: the coordinator goes, aborting the
    // check under way and joining its worker.
    void shutDownChecks()
    {
        VersionCheckCoordinator::deleteInstance();
        EXPECT_EQ (NewVersionCheck::runningThreads(), 0);
    }

    LoopbackHttpServer::Reply ok (std::string body)
    {
        LoopbackHttpServer::Reply reply;
        reply.body = std::move (body);
        return reply;
    }

    LoopbackHttpServer::Reply status (int code, juce::String reason, std::string body, juce::String extraHeaders = {})
    {
        LoopbackHttpServer::Reply reply;
        reply.status = code;
        reply.reason = std::move (reason);
        reply.body = std::move (body);
        reply.extraHeaders = std::move (extraHeaders);
        return reply;
    }

    // The built-in version is 1.0.2.
    struct ReplyCase
    {
        const char* what;
        LoopbackHttpServer::Reply reply;
        bool showsNotice;
    };

    std::vector<ReplyCase> replyCases()
    {
        const std::string padding (100000, ' ');
        return {
            { "a newer patch", ok ("1.0.3"), true },
            { "the same version", ok ("1.0.2"), false },
            { "an older version", ok ("0.9.9"), false },
            { "components compare as numbers", ok ("1.0.10"), true },
            { "one component", ok ("2"), true },
            { "two components, older", ok ("1.0"), false },
            { "two components, newer", ok ("1.1"), true },
            { "any single separator", ok ("1-0-3"), true },
            { "leading white space", ok ("   1.0.3\n"), true },
            { "a leading letter", ok ("v1.0.3"), false },
            { "a suffix after the same version", ok ("1.0.2-beta"), false },
            { "an empty body", ok (""), false },
            { "a body of exactly the limit", ok ("1.0.3" + std::string (NewVersionCheck::replyLimit - 5, ' ')), true },
            { "a body one byte over the limit", ok ("1.0.3" + std::string (NewVersionCheck::replyLimit - 4, ' ')), false },
            { "a reply padded with lines", ok ("\r\n\r\n  1.0.3\r\n" + std::string (2000, '\n')), true },
            { "a reply padded with a page after it", ok ("1.0.3\n<!-- " + std::string (1000, '-') + " -->\n"), true },
            { "an oversized body", ok ("1.0.3" + padding), false },
            { "a 404 page that begins with a number", status (404, "Not Found", "404 Not Found"), false },
            { "a 500 page that begins with a number", status (500, "Internal Server Error", "500 Internal Server Error"), false },
            // Redirects that are not followed: no second request is made.
            { "a redirect without a location", status (302, "Found", "2.0.0"), false },
            { "a redirect to another scheme", status (302, "Found", "2.0.0", "Location: ftp://127.0.0.1/LICENSES/version.php\r\n"), false },
            { "a choice of addresses is no redirect", status (300, "Multiple Choices", "2.0.0", "Location: /LICENSES/elsewhere.php\r\n"), false },
        };
    }
}

// Each test begins with no check under way: one that an earlier test's closed editor left running
// to its own end is ended as JUCE's shutdown ends it.
class VersionCheck : public ::testing::Test
{
protected:
    void SetUp() override { shutDownChecks(); }
};

TEST_F (VersionCheck, RepliesShowTheNoticeOnlyWhenTheyNameANewerVersion)
{
    for (const auto& c : replyCases())
    {
        SCOPED_TRACE (c.what);
        LoopbackHttpServer server (c.reply);
        auto header = makeHeader (server.address());

        EXPECT_EQ (showsNoticeAfterCheck (*header), c.showsNotice);

        // One GET of the version path with the product in the query.
        const auto requests = server.requestLines();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0], "GET " + versionTarget + " HTTP/1.1");
    }
}

namespace
{
    // A site that answers 1.0.3 only after this many redirects: the version path leads to /moved/1
    // (an absolute path), each /moved/n to n + 1 (a path relative to it).
    LoopbackHttpServer::Replies redirectChain (int redirects, int code)
    {
        return [redirects, code] (const juce::String& target)
        {
            const int hop = target == versionTarget ? 0 : target.fromLastOccurrenceOf ("/", false, false).getIntValue();
            if (hop >= redirects)
                return ok ("1.0.3");

            const auto next = juce::String (hop + 1);
            return status (code, "Moved", {}, "Location: " + (hop == 0 ? "/moved/" + next : next) + "\r\n");
        };
    }
}

TEST_F (VersionCheck, FollowsUpToFiveRedirectsToTheVersionReply)
{
    struct RedirectCase
    {
        int code;
        int redirects;
        bool showsNotice;
    };

    const RedirectCase cases[] = {
        { 301, 1, true }, { 302, 1, true }, { 303, 1, true }, { 307, 1, true }, { 308, 1, true },
        { 302, 5, true },
        { 302, 6, false }, // the sixth redirect is not followed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.redirects) + " redirects of status " + juce::String (c.code));
        LoopbackHttpServer server (redirectChain (c.redirects, c.code));
        auto header = makeHeader (server.address());

        EXPECT_EQ (showsNoticeAfterCheck (*header), c.showsNotice);

        std::vector<juce::String> expected { "GET " + versionTarget + " HTTP/1.1" };
        for (int hop = 1; hop <= std::min (c.redirects, NewVersionCheck::maximumRedirects); ++hop)
            expected.push_back ("GET /moved/" + juce::String (hop) + " HTTP/1.1");

        EXPECT_EQ (server.requestLines(), expected);
    }
}

TEST_F (VersionCheck, FollowsARedirectToAnotherSite)
{
    LoopbackHttpServer newSite (ok ("1.0.3"));
    LoopbackHttpServer oldSite (status (301, "Moved Permanently", {}, "Location: " + newSite.address() + versionTarget + "\r\n"));
    auto header = makeHeader (oldSite.address());

    EXPECT_TRUE (showsNoticeAfterCheck (*header));
    EXPECT_EQ (oldSite.requestLines().size(), 1u);
    EXPECT_EQ (newSite.requestLines(), std::vector<juce::String> { "GET " + versionTarget + " HTTP/1.1" });
}

// Where a redirect may lead, decided hop by hop before it is followed: a secure site is never left
// for plain http, only http and https are followed, and a relative location is resolved against the
// address it came from.
TEST (RedirectRule, FollowsOnlyToHttpOrHttpsAndNeverFromHttpsToHttp)
{
    const juce::String secure = "https://www.kovrin.audio/LICENSES/version.php?product_identifier=kvrnflanger";
    const juce::String plain = "http://127.0.0.1:8080/LICENSES/version.php?product_identifier=kvrnflanger";

    struct RuleCase
    {
        juce::String from;
        juce::String location;
        std::optional<juce::String> target;
    };

    const std::vector<RuleCase> cases {
        // Secure to secure, on the same host or another, with a port.
        { secure, "https://kovrin.audio/v.php?id=1", "https://kovrin.audio/v.php?id=1" },
        { secure, "https://cdn.kovrin.audio:8443/v", "https://cdn.kovrin.audio:8443/v" },
        { secure, "HTTPS://Www.Kovrin.Audio/v", "https://Www.Kovrin.Audio/v" },
        { secure, "https://www.kovrin.audio", "https://www.kovrin.audio/" },
        // Plain to secure, and plain to plain.
        { plain, "https://www.kovrin.audio/v", "https://www.kovrin.audio/v" },
        { plain, "http://127.0.0.1:8081/v", "http://127.0.0.1:8081/v" },
        // Secure to plain: refused, however it is written.
        { secure, "http://www.kovrin.audio/LICENSES/version.php", std::nullopt },
        { secure, "HTTP://www.kovrin.audio/", std::nullopt },
        // Relative locations.
        { secure, "/LICENSES/v2.php?id=2", "https://www.kovrin.audio/LICENSES/v2.php?id=2" },
        { secure, "v2.php", "https://www.kovrin.audio/LICENSES/v2.php" },
        { secure, "../v.php", "https://www.kovrin.audio/v.php" },
        { secure, "./a/../../../v.php", "https://www.kovrin.audio/v.php" },
        { secure, "?product_identifier=other", "https://www.kovrin.audio/LICENSES/version.php?product_identifier=other" },
        { secure, "#notes", secure },
        { secure, "/v.php#notes", "https://www.kovrin.audio/v.php" },
        { secure, "//mirror.kovrin.audio/v", "https://mirror.kovrin.audio/v" }, // keeps the secure scheme
        { plain, "//mirror.kovrin.audio/v", "http://mirror.kovrin.audio/v" },
        { "http://127.0.0.1:8080", "v", "http://127.0.0.1:8080/v" },
        { secure, "  /v.php  ", "https://www.kovrin.audio/v.php" },
        { secure, "/v%2Ephp", "https://www.kovrin.audio/v%2Ephp" },
        // Other schemes.
        { secure, "ftp://www.kovrin.audio/v", std::nullopt },
        { plain, "file:///etc/passwd", std::nullopt },
        { secure, "javascript:alert(1)", std::nullopt },
        { secure, "data:text/plain,9.9.9", std::nullopt },
        // No host, or not an address at all.
        { secure, "https://", std::nullopt },
        { secure, "https:///v", std::nullopt },
        { secure, "https:v", std::nullopt },
        { secure, "https://:443/v", std::nullopt },
        { secure, "https://www.kovrin.audio:port/v", std::nullopt },
        { secure, "", std::nullopt },
        { secure, "   ", std::nullopt },
        // Characters no address holds: white space and line breaks inside, a bare '%', a
        // backslash, letters beyond ASCII.
        { secure, "/v.php?a b", std::nullopt },
        { secure, "/v.php\r\nSet-Cookie: a=b", std::nullopt },
        { secure, "/v%zz", std::nullopt },
        { secure, "https:\\\\evil.example/v", std::nullopt },
        { secure, juce::String::fromUTF8 ("/caf\xc3\xa9"), std::nullopt },
        // Over-long.
        { secure, "/" + juce::String::repeatedString ("a", RedirectRule::maximumLocationLength), std::nullopt },
        { secure, "/" + juce::String::repeatedString ("a", RedirectRule::maximumLocationLength - 1),
          "https://www.kovrin.audio/" + juce::String::repeatedString ("a", RedirectRule::maximumLocationLength - 1) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RedirectRule::target (c.from, c.location), c.target) << c.from << " -> \"" << c.location << '"';

    for (const int code : { 301, 302, 303, 307, 308 })
        EXPECT_TRUE (RedirectRule::isRedirect (code)) << code;

    for (const int code : { 200, 300, 304, 305, 400 })
        EXPECT_FALSE (RedirectRule::isRedirect (code)) << code;
}

// A secure server whose certificate no authority signed (openssl's test server on 127.0.0.1, with a
// certificate made for the test): it answers 9.9.9 to a client that skips the certificate check.
class UntrustedTlsServer
{
public:
    UntrustedTlsServer()
    {
        folder.getChildFile ("LICENSES").createDirectory();
        folder.getChildFile ("LICENSES/version.php?product_identifier=kvrnflanger")
            .replaceWithText ("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n9.9.9", false, false, nullptr);

        juce::ChildProcess certificate;
        certificate.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                               "-subj", "/CN=127.0.0.1", "-keyout", file ("key.pem"), "-out", file ("cert.pem") });
        certificate.waitForProcessToFinish (60000);

        // The server answers every path with the file of that name in its folder.
        server.start (juce::StringArray { "/bin/sh", "-c", "cd '" + file ({}) + "' && exec openssl s_server -accept 127.0.0.1:0"
                                                               " -cert cert.pem -key key.pem -HTTP" },
                      juce::ChildProcess::wantStdOut);

        // A byte at a time: the pipe is read with fread, which would wait for a full buffer that the
        // server, now listening quietly, never writes.
        juce::String line;
        char byte = 0;
        while (server.readProcessOutput (&byte, 1) == 1)
        {
            if (byte != '\n')
            {
                line += juce::String::charToString (byte);
                continue;
            }

            if (line.startsWith ("ACCEPT 127.0.0.1:"))
            {
                port = line.fromFirstOccurrenceOf ("ACCEPT 127.0.0.1:", false, false).getIntValue();
                break;
            }

            line.clear();
        }
    }

    ~UntrustedTlsServer()
    {
        server.kill();
        server.waitForProcessToFinish (10000);
        folder.deleteRecursively();
    }

    juce::String address() const { return "https://127.0.0.1:" + juce::String (port); }
    bool isListening() const { return port > 0; }

private:
    juce::String file (const juce::String& name) const { return name.isEmpty() ? folder.getFullPathName() : folder.getChildFile (name).getFullPathName(); }

    juce::File folder { juce::File::createTempFile ("kovrin-tls") };
    juce::ChildProcess server;
    int port = 0;
};

TEST_F (VersionCheck, CertificateNoAuthoritySignedLeavesTheNoticeHidden)
{
    UntrustedTlsServer server;
    ASSERT_TRUE (server.isListening());

    // A client that skips the check would read a newer version there.
    juce::ChildProcess insecureClient;
    ASSERT_TRUE (insecureClient.start (juce::StringArray { "curl", "-sk", server.address() + "/LICENSES/version.php?product_identifier=kvrnflanger" }));
    EXPECT_EQ (insecureClient.readAllProcessOutput(), "9.9.9");

    auto header = makeHeader (server.address());
    EXPECT_FALSE (showsNoticeAfterCheck (*header));
}

TEST_F (VersionCheck, NoServerLeavesTheNoticeHidden)
{
    RefusingLoopbackPort port;
    auto header = makeHeader (port.address());
    EXPECT_FALSE (showsNoticeAfterCheck (*header));
}

TEST_F (VersionCheck, AnswerArrivingAfterTheHeaderIsGoneIsDropped)
{
    LoopbackHttpServer server (ok ("9.0.0"));
    auto header = makeHeader (server.address());
    ASSERT_TRUE (header->versionCheck->waitUntilFinished (20000));

    // The answer waits on the message queue; the header goes before it is delivered.
    header.reset();
    drainMessages();
    SUCCEED();
}

namespace
{
    // A check of its own whose answer, should one ever be delivered, raises the probe.
    std::unique_ptr<NewVersionCheck> makeProbedCheck (const juce::String& site, bool& delivered)
    {
        return std::make_unique<NewVersionCheck> (site, "kvrnflanger", "1.0.2", [&delivered] { delivered = true; });
    }

    LoopbackHttpServer::Reply heldReply (std::string body)
    {
        auto reply = ok (std::move (body));
        reply.held = true;
        return reply;
    }
}

// One request however many checks are made while it is under way: a check made meanwhile joins it
// and hears its answer. Once it has ended, the next check asks again.
TEST_F (VersionCheck, ChecksMadeWhileOneIsUnderWayJoinIt)
{
    LoopbackHttpServer server (heldReply ("9.0.0"));
    bool firstHeard = false;
    bool joinedHeard = false;
    auto first = makeProbedCheck (server.address(), firstHeard);
    ASSERT_TRUE (server.waitForConnection (20000));

    auto joined = makeProbedCheck (server.address(), joinedHeard);
    server.releaseReplies();
    ASSERT_TRUE (joined->waitUntilFinished (20000));
    drainMessages();

    EXPECT_TRUE (firstHeard);
    EXPECT_TRUE (joinedHeard);
    EXPECT_EQ (server.requestLines().size(), 1u);

    bool laterHeard = false;
    auto later = makeProbedCheck (server.address(), laterHeard);
    ASSERT_TRUE (later->waitUntilFinished (20000));
    drainMessages();

    EXPECT_TRUE (laterHeard);
    EXPECT_EQ (server.requestLines().size(), 2u);
}

// Never two checks at once: one of another address (another site) begins once the one under way
// has ended.
TEST_F (VersionCheck, ACheckOfAnotherAddressWaitsForTheOneUnderWay)
{
    LoopbackHttpServer firstSite (heldReply ("9.0.0"));
    LoopbackHttpServer secondSite (ok ("9.0.0"));
    bool firstHeard = false;
    bool secondHeard = false;
    auto first = makeProbedCheck (firstSite.address(), firstHeard);
    ASSERT_TRUE (firstSite.waitForConnection (20000));

    auto second = makeProbedCheck (secondSite.address(), secondHeard);
    EXPECT_FALSE (second->waitUntilFinished (0));

    firstSite.releaseReplies();
    ASSERT_TRUE (first->waitUntilFinished (20000));
    EXPECT_TRUE (secondSite.requestLines().empty());

    // The first check's end reaches the message thread, which begins the second.
    drainMessages();
    ASSERT_TRUE (second->waitUntilFinished (20000));
    drainMessages();

    EXPECT_TRUE (firstHeard);
    EXPECT_TRUE (secondHeard);
    EXPECT_EQ (secondSite.requestLines().size(), 1u);
}

// A check destroyed before its answer has been delivered hears nothing, whether the answer was
// already posted to the message thread or the server sends it only after the check has gone; a
// check of the same address that lives on still hears it.
TEST_F (VersionCheck, AnAbandonedCheckDeliversNoAnswer)
{
    struct AbandonCase
    {
        const char* what;
        bool heldReply;
        bool destroyed;
        bool delivered;
    };

    const AbandonCase cases[] = {
        { "a check that lives on delivers its answer", false, false, true },
        { "destroyed with its answer waiting on the message queue", false, true, false },
        { "destroyed while the server holds its reply", true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoopbackHttpServer server (c.heldReply ? heldReply ("9.0.0") : ok ("9.0.0"));
        bool delivered = false;
        bool witnessed = false;
        auto check = makeProbedCheck (server.address(), delivered);
        const auto witness = makeProbedCheck (server.address(), witnessed);

        if (c.heldReply)
        {
            ASSERT_TRUE (server.waitForConnection (20000));
            check.reset();
            server.releaseReplies();
        }

        ASSERT_TRUE (witness->waitUntilFinished (20000));

        if (c.destroyed)
            check.reset();

        drainMessages();
        EXPECT_EQ (delivered, c.delivered);
        EXPECT_TRUE (witnessed);
    }
}

// JUCE's shutdown, after the last instance has gone, ends the check under way at once, whatever
// holds it up: the lookup libcurl's cancel used to wait for, a server that never answers (whose
// stalled transfer the HTTP client's loop noticed only at its 30 s time-out), a connection request
// that is never answered. The shutdown returns while the stand-in still holds the check, and leaves
// no worker behind; the answer, should one come, reaches no one.
TEST_F (VersionCheck, ShutdownReturnsWhileTheNetworkHoldsTheCheck)
{
    for (const auto& makeHold : networkHolds())
    {
        const auto hold = makeHold();
        SCOPED_TRACE (hold->what());
        bool delivered = false;
        auto check = makeProbedCheck (hold->address(), delivered);
        ASSERT_TRUE (hold->waitUntilHolding (20000));

        // The editor closes: the check runs on, to be joined by the next editor or to its own end.
        check.reset();
        ASSERT_NE (VersionCheckCoordinator::getInstanceWithoutCreating(), nullptr);
        EXPECT_TRUE (VersionCheckCoordinator::getInstanceWithoutCreating()->isChecking());

        shutDownChecks();
        EXPECT_FALSE (hold->hasGivenUp());

        hold->letGo();
        drainMessages();
        EXPECT_FALSE (delivered);
    }
}

TEST (NewVersionCheck, ParsesVersionsAsAStreamReadsIntegers)
{
    const std::vector<std::tuple<const char*, std::array<int, 3>>> cases {
        { "1.0.2", { 1, 0, 2 } },
        { "2", { 2, 0, 0 } },
        { "1.1", { 1, 1, 0 } },
        { "1-0-3", { 1, 0, 3 } },
        { " \t\n1.0.3", { 1, 0, 3 } },
        { "1. 2. 3", { 1, 2, 3 } },     // white space before a number is skipped
        { "1..3", { 1, 0, 0 } },        // a failed read fails every later one
        { "v1.0.3", { 0, 0, 0 } },
        { "1.0.2-beta", { 1, 0, 2 } },
        { "+1.-2.3", { 1, -2, 3 } },
        { "", { 0, 0, 0 } },
        { "1.", { 1, 0, 0 } },
        { "99999999999.1.1", { 0, 0, 0 } }, // too large for an int: cannot be read
        { "2147483647.-2147483648.0", { std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0 } },
        { "404 Not Found", { 404, 0, 0 } },
    };

    for (const auto& [text, expected] : cases)
    {
        std::array<int, 3> parsed { -7, -7, -7 };
        NewVersionCheck::parseVersion (parsed[0], parsed[1], parsed[2], text);
        EXPECT_EQ (parsed, expected) << '"' << text << '"';
    }
}

TEST (NewVersionCheck, AsksTheVersionPathUnderTheSiteWithTheIdentifierEncoded)
{
    EXPECT_EQ (NewVersionCheck::requestAddress ("https://www.kovrin.audio", "kvrnflanger").toString (true),
               "https://www.kovrin.audio/LICENSES/version.php?product_identifier=kvrnflanger");
    EXPECT_EQ (NewVersionCheck::requestAddress ("https://www.kovrin.audio", "a b&c").toString (true),
               "https://www.kovrin.audio/LICENSES/version.php?product_identifier=a%20b%26c");
}

// The editor tests' own fixture, beginning with no check under way.
class EditorVersionCheck : public EditorFixture
{
protected:
    void SetUp() override { shutDownChecks(); }
};

// A service that accepts the connection and never answers keeps neither the opening nor the closing
// editor waiting: the request runs on a worker thread, which the closing editor leaves to run on,
// and JUCE's shutdown ends it at once.
TEST_F (EditorVersionCheck, SilentVersionServiceDelaysNeitherOpeningNorClosing)
{
    SilentServerHold silent;
    auto& server = silent.loopbackServer();
    makerWebsite = server.address();

    const auto openStart = juce::Time::getMillisecondCounterHiRes();
    auto& window = openEditor();
    const auto openingMs = juce::Time::getMillisecondCounterHiRes() - openStart;

    // The request has reached the server, which will never answer, and the editor is open.
    ASSERT_TRUE (server.waitForConnection (20000));
    auto& header = *window.design->header;
    EXPECT_FALSE (header.versionCheck->waitUntilFinished (0));
    EXPECT_FALSE (header.newVersionNotice.isVisible());

    const auto closeStart = juce::Time::getMillisecondCounterHiRes();
    closeEditor();
    const auto closingMs = juce::Time::getMillisecondCounterHiRes() - closeStart;
    EXPECT_TRUE (VersionCheckCoordinator::getInstance()->isChecking());

    // The shutdown closed the connection, long before the server would have given up.
    shutDownChecks();
    EXPECT_TRUE (server.waitForClientToLeave (20000));
    EXPECT_FALSE (server.hasGivenUp());
    EXPECT_LT (closingMs, NewVersionCheck::requestTimeoutMs);
    RecordProperty ("openingMs", static_cast<int> (openingMs));
    RecordProperty ("closingMs", static_cast<int> (closingMs));
}

// Editors opened and closed in quick succession while the name server holds the first one's
// lookup all join that one check: one lookup, one worker. JUCE's shutdown then returns with the
// lookup still held and leaves no worker running.
TEST_F (EditorVersionCheck, OpeningAndClosingManyEditorsKeepsOneCheckInFlight)
{
    HeldNameLookup lookup;
    makerWebsite = HeldNameLookup::siteInPlaceOf (refusingPort.address());

    openEditor();
    ASSERT_TRUE (lookup.waitUntilAsked (20000));
    closeEditor();

    for (int i = 0; i < 50; ++i)
    {
        openEditor();
        closeEditor();
    }

    EXPECT_EQ (lookup.timesAsked(), 1);
    EXPECT_EQ (NewVersionCheck::runningThreads(), 1);

    shutDownChecks();
    EXPECT_FALSE (lookup.hasAnswered());
}
