/*
 * Runs the announcement client against a loopback server and checks what goes over the wire, what
 * each kind of answer does to the list, and that every request ends in bounded time. The fixture
 * starts the server and publishes its address in an environment variable; a test sets an answer,
 * calls the processor, and compares recorded requests and list. Besides plain failures, the server
 * can trickle a body, never end it, cut it short or redirect. The last test starts the server as a
 * separate program and reads its address from its output. Times have only upper bounds here, so a
 * slow machine does not fail a test easily.
 */
#include "AnnouncementTestData.h"
#include "announcements/AnnouncementClient.h"
#include "announcements/AnnouncementSettings.h"
#include "engine/OrvanteAudioProcessor.h"
#include "helpers/TestProcess.h"
#include "tools/announcement-server/AnnouncementServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace announcementdata;

namespace
{
// Both variables are read by code under test in this same process, so a test must set them before
// it calls the processor.
constexpr auto serverVariable = "ORVANTE_ANNOUNCEMENT_SERVER_URL";
constexpr auto fingerprintVariable = "ORVANTE_DEVICE_FINGERPRINT";

// Generous upper bounds for a request that stalls: the connection time-outs (2 s for the list, 1 s for a
// report) plus room for a loaded machine. Only whether a request ends is tested here, not how precisely.
constexpr double listGiveUpMs = 2000.0 + 3000.0;
constexpr double reportGiveUpMs = 1000.0 + 3000.0;

// The same for a request that keeps the connection busy: each request's deadline (5 s for the list, 3 s
// for a report) plus room for a loaded machine.
constexpr double listDeadlineGiveUpMs = 5000.0 + 3000.0;
constexpr double reportDeadlineGiveUpMs = 3000.0 + 3000.0;

// Needed for the ids with accents, whose bytes must be decoded as UTF-8 before the client escapes
// them again.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Takes a start value from the same high-resolution counter, which keeps running evenly when the
// wall clock is changed.
double elapsedMsSince (double startMs)
{
    return juce::Time::getMillisecondCounterHiRes() - startMs;
}

// A TCP port on 127.0.0.1 that is bound but not listening: connections to it are refused, and nobody
// else can take it while it lives.
struct RefusingPort
{
    // Binds to port 0 on the loopback address and asks the system which port it gave. There is no
    // call to listen, and that is what makes connections fail. On an error port stays 0.
    RefusingPort()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        if (handle >= 0 && ::bind (handle, reinterpret_cast<sockaddr*> (&address), length) == 0 &&
            ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }

    // Closing the handle gives the port back, so url() is of use only while the object lives.
    ~RefusingPort()
    {
        if (handle >= 0)
            ::close (handle);
    }

    juce::String url() const { return "http://127.0.0.1:" + juce::String (port); }

    int handle = ::socket (AF_INET, SOCK_STREAM, 0);
    int port = 0;

    // Each object owns its handle, and two owners would close it twice.
    JUCE_DECLARE_NON_COPYABLE (RefusingPort)
};

// A loopback server for each test, named to the client through the environment variable.
class AnnouncementClientTest : public testing::Test
{
protected:
    // Excludes all hosts from proxies before any request is made. The address is put together
    // after the start, when the port chosen by the system is known.
    void SetUp() override
    {
        ::setenv ("no_proxy", "*", 1);
        ::setenv ("NO_PROXY", "*", 1);
        ASSERT_TRUE (server.start (0));
        serverUrl = "http://127.0.0.1:" + juce::String (server.getPort());
        useServer (serverUrl);
        ::setenv (fingerprintVariable, "test-device", 1);
    }

    // Runs even when SetUp failed. Clearing the variables keeps this test's address and
    // fingerprint from reaching the next one.
    void TearDown() override
    {
        server.stop();
        ::unsetenv (serverVariable);
        ::unsetenv (fingerprintVariable);
    }

    // The last argument makes setenv overwrite, so the address from SetUp can be replaced in the
    // middle of a test.
    static void useServer (const juce::String& url) { ::setenv (serverVariable, url.toRawUTF8(), 1); }

    // Covers the common answers; every other field of Response returns to its default. Tests that
    // need a trickled, endless, cut or redirected answer fill a Response themselves.
    void answer (int status, juce::MemoryBlock body, int delayMs = 0, bool close = false)
    {
        AnnouncementServer::Response response;
        response.status = status;
        response.body = std::move (body);
        response.delayMs = delayMs;
        response.closeWithoutAnswer = close;
        server.setListResponse (std::move (response));
    }

    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;

        for (const auto& line : server.getRequestLines())
            lines.push_back (line.toStdString());

        return lines;
    }

    // Compares from the start of the line, with the question mark included, so list requests and
    // reports are counted apart.
    int countRequests (const char* pathAndQuestionMark) const
    {
        auto count = 0;

        for (const auto& line : server.getRequestLines())
            count += line.startsWith (juce::String ("GET ") + pathAndQuestionMark) ? 1 : 0;

        return count;
    }

    AnnouncementServer server;
    juce::String serverUrl;
    // Lives as long as the test, which keeps the port reserved while the client tries it.
    RefusingPort refusingPort;
};
} // namespace

// Compares whole request lines, so a changed parameter order, a missing parameter or a different
// escape fails. For example, the id "x y+z&w=v" must arrive as "x%20y%2Bz%26w%3Dv", or the server
// would read w as a parameter of its own.
TEST_F (AnnouncementClientTest, RequestLinesOnTheWire)
{
    const struct
    {
        const char* fingerprint;
        const char* fingerprintOnWire;
        const char* id;
        const char* idOnWire;
        const char* action;
    } cases[] = {
        { "test-device", "test-device", "a1", "a1", "shown" },
        { "a b+c&d=e", "a%20b%2Bc%26d%3De", "x y+z&w=v", "x%20y%2Bz%26w%3Dv", "clicked" },
        { "_-.~()Zz09", "_-.~()Zz09", "_-.~()Zz09", "_-.~()Zz09", "dismissed" },
        { "%/?#,$*!'\"", "%25%2F%3F%23%2C%24%2A%21%27%22", "%/?#,$*!'\"", "%25%2F%3F%23%2C%24%2A%21%27%22",
          "shown" },
        { u8"cl\u00e9", "cl%C3%A9", u8"\u00dcn\u00efc\u00f6d\u00e9-\u00df\u20ac",
          "%C3%9Cn%C3%AFc%C3%B6d%C3%A9-%C3%9F%E2%82%AC", "shown" },
    };

    for (const auto& c : cases)
    {
        server.clearRequestLines();
        ::setenv (fingerprintVariable, c.fingerprint, 1);

        // Made after the variable is set, and new for each case, so that no earlier fetch blocks
        // this one.
        OrvanteAudioProcessor p;
        p.fetchAnnouncements();
        p.trackAnnouncement (utf8 (c.id), c.action);

        const std::vector<std::string> expected {
            std::string ("GET /api/announcements?plugin_name=ORVANTE&device_fingerprint=") +
                c.fingerprintOnWire + "&license_type=paid HTTP/1.1",
            std::string ("GET /api/announcements/track?announcement_id=") + c.idOnWire +
                "&action=" + c.action + "&device_fingerprint=" + c.fingerprintOnWire +
                "&plugin_name=ORVANTE&license_type=paid HTTP/1.1"
        };
        EXPECT_EQ (requestLines(), expected) << c.fingerprint;
    }
}

// The key is still sent when the value is empty, but without an equals sign. This differs from an
// unset variable, where a derived value takes its place.
TEST_F (AnnouncementClientTest, EmptyFingerprintIsSentAsTheBareKey)
{
    ::setenv (fingerprintVariable, "", 1);

    OrvanteAudioProcessor p;
    p.fetchAnnouncements();
    p.trackAnnouncement ("a1", "shown");

    const std::vector<std::string> expected {
        "GET /api/announcements?plugin_name=ORVANTE&device_fingerprint&license_type=paid HTTP/1.1",
        "GET /api/announcements/track?announcement_id=a1&action=shown&device_fingerprint&plugin_name=ORVANTE"
        "&license_type=paid HTTP/1.1"
    };
    EXPECT_EQ (requestLines(), expected);
}

// Checks the value used when no fingerprint is given: 64 lower-case hexadecimal digits, the same
// on each call for one name, different for another name, and without the device id in it.
TEST_F (AnnouncementClientTest, DefaultFingerprintHidesTheDeviceId)
{
    ::unsetenv (fingerprintVariable);
    const auto deviceId = juce::SystemStats::getUniqueDeviceID();
    const auto derived = orvante::machineFingerprint ("ORVANTE");

    if (deviceId.isEmpty())
    {
        EXPECT_TRUE (derived.isEmpty());
    }
    else
    {
        EXPECT_EQ (derived.length(), 64);
        EXPECT_TRUE (derived.containsOnly ("0123456789abcdef")) << derived;
        EXPECT_FALSE (derived.contains (deviceId.trim()));
        EXPECT_EQ (derived, orvante::machineFingerprint ("ORVANTE"));
        EXPECT_NE (derived, orvante::machineFingerprint ("OTHER"));
    }

    const auto fingerprint = orvante::deviceFingerprint ("ORVANTE");
    OrvanteAudioProcessor p;
    p.fetchAnnouncements();

    // The next line takes the first entry, and a second request would mean that something else was
    // sent as well.
    ASSERT_EQ (server.getRequestLines().size(), 1);
    const auto line = server.getRequestLines()[0];
    EXPECT_TRUE (line.contains ("device_fingerprint=" + juce::URL::addEscapeChars (fingerprint, true)))
        << line;

    // Skipped without an id, since a search for an empty text succeeds in any line.
    if (deviceId.isNotEmpty())
    {
        EXPECT_FALSE (line.contains (juce::URL::addEscapeChars (deviceId.trim(), true)));
    }
}

// The HTTP status alone does not decide: a 500 answer with the key replaces the list, one without
// it leaves the list as it was. A connection that is closed, refused or too slow also leaves it,
// but the attempt is still recorded.
TEST_F (AnnouncementClientTest, WhatTheServerDoesDecidesWhetherTheListChanges)
{
    const auto text = [] (const char* body) { return AnnouncementServer::textBody (body); };
    // Checked before the address is built, since 0 means that no port could be reserved.
    ASSERT_NE (refusingPort.port, 0);
    const auto refused = refusingPort.url();

    const struct
    {
        const char* name;
        int status;
        juce::MemoryBlock body;
        std::vector<std::string> list;
        // 5000 in the last case is well beyond the 2 s the client waits, so the answer cannot
        // arrive in time.
        int delayMs = 0;
        bool close = false;
        bool refuse = false;
    } cases[] = {
        { "an answer with the list", 200, AnnouncementServer::exampleBody(), exampleList },
        { "HTTP 500 with the key is scanned",
          500,
          text (R"({"announcements":[{"id":"e500"}]})"),
          { "e500|||||" } },
        { "HTTP 500 without the key", 500, text ("<html>Internal Server Error</html>"), unchanged },
        { "a body that is not text", 200, AnnouncementServer::binaryBody (65'536), unchanged },
        { "closed without an answer", 200, AnnouncementServer::exampleBody(), unchanged, 0, true },
        { "connection refused", 200, AnnouncementServer::exampleBody(), unchanged, 0, false, true },
        { "slower than the time-out", 200, AnnouncementServer::exampleBody(), unchanged, 5000 },
    };

    for (const auto& c : cases)
    {
        answer (c.status, c.body, c.delayMs, c.close);
        // Chosen anew for each case, so the address of the refusing port is not kept for the next
        // one.
        useServer (c.refuse ? refused : serverUrl);

        OrvanteAudioProcessor p;
        p.announcements = { oldEntry };
        const auto start = juce::Time::getMillisecondCounterHiRes();
        p.fetchAnnouncements();

        EXPECT_LT (elapsedMsSince (start), listGiveUpMs) << c.name;
        // Also true for the failed cases: an attempt counts from the moment it is made, not from a
        // good answer.
        EXPECT_NE (p.lastAnnouncementFetchMs, 0) << c.name;
        EXPECT_EQ (describe (p.announcements), c.list) << c.name;
    }
}

// A report goes out even though the list request before it failed, and neither its answer nor its
// failure changes the list or the fetch time.
TEST_F (AnnouncementClientTest, ReportsGoOutWhateverTheListDidAndChangeNothing)
{
    OrvanteAudioProcessor p;
    p.announcements = { oldEntry };

    answer (200, AnnouncementServer::exampleBody(), 0, true);
    p.fetchAnnouncements();
    // The fetch uses the real clock here, so the value cannot be known beforehand. It is kept to
    // show that no report changes it.
    const auto failedAttemptMs = p.lastAnnouncementFetchMs;
    // The connection works again, and the answer holds a list. The old entry survives only if the
    // client does not take a report's answer for a list.
    answer (200, AnnouncementServer::exampleBody());
    p.trackAnnouncement ("old", "shown");

    EXPECT_EQ (countRequests ("/api/announcements?"), 1);
    EXPECT_EQ (countRequests ("/api/announcements/track?"), 1);
    EXPECT_EQ (describe (p.announcements), unchanged);
    EXPECT_EQ (p.lastAnnouncementFetchMs, failedAttemptMs);

    const struct
    {
        const char* name;
        int delayMs;
        bool close;
        bool refuse;
    } servers[] = {
        { "answering", 0, false, false },
        { "closing without an answer", 0, true, false },
        { "slower than the time-out", 5000, false, false },
        { "refusing", 0, false, true },
    };
    ASSERT_NE (refusingPort.port, 0);
    const auto refused = refusingPort.url();

    for (const auto& s : servers)
    {
        server.clearRequestLines();
        // Scanning this body would empty the list, so an unchanged list shows that the answer is
        // ignored.
        answer (200, AnnouncementServer::textBody (R"({"announcements":[]})"), s.delayMs, s.close);
        useServer (s.refuse ? refused : serverUrl);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        p.trackAnnouncement ("welcome-1", "dismissed");

        EXPECT_LT (elapsedMsSince (start), reportGiveUpMs) << s.name;
        // The request line is recorded before the server closes or stalls, so both count as one.
        // Only the refused report never gets to this server.
        EXPECT_EQ (countRequests ("/api/announcements/track?"), s.refuse ? 0 : 1) << s.name;
        EXPECT_EQ (describe (p.announcements), unchanged) << s.name;
        EXPECT_EQ (p.lastAnnouncementFetchMs, failedAttemptMs) << s.name;
    }
}

// Only a body that arrives whole before the 5 s deadline may change the list. The redirect cases
// also show where the client goes next: a move to plain http is not followed, whether the address
// is full or relative, while one to https is.
TEST_F (AnnouncementClientTest, TransfersCutShortLeaveTheListAsItWas)
{
    // Points back to this same server, so a redirect that is followed leaves a second entry among
    // the recorded requests.
    const auto url = [this] (const char* scheme, const char* path)
    { return juce::String (scheme) + "://127.0.0.1:" + juce::String (server.getPort()) + path; };

    const struct
    {
        const char* name;
        AnnouncementServer::Response response;
        std::vector<std::string> list;
        std::vector<std::string> requests; // the request lines after the list request itself
    } cases[] = {
        // Slow, but complete before the deadline.
        { "trickled at 400 bytes a second",
          []
          {
              AnnouncementServer::Response r;
              r.body = AnnouncementServer::exampleBody();
              // In 5 s this rate lets 2000 bytes through, so the example body has to stay below
              // that to arrive in time.
              r.bytesPerSecond = 400;
              return r;
          }(),
          exampleList,
          {} },
        // 200 bytes a second kept the message thread for over 90 s.
        { "trickled at 200 bytes a second, too long for the deadline",
          []
          {
              AnnouncementServer::Response r;
              r.body = AnnouncementServer::generatedListBody (200);
              // At most 1000 bytes pass before the deadline. That is less than 200 entries need,
              // as each has an id such as bulk-1 and a title such as Entry 1.
              r.bytesPerSecond = 200;
              return r;
          }(),
          unchanged,
          {} },
        // A body without end grew to gigabytes.
        { "a list without end",
          []
          {
              AnnouncementServer::Response r;
              // Data keeps flowing, so a time-out that waits for silence would not end this
              // transfer; the deadline has to.
              r.endless = true;
              return r;
          }(),
          unchanged,
          {} },
        // Its part holds the key and an opening bracket: scanned, it emptied the list.
        { "closed after 40 bytes of the body",
          []
          {
              AnnouncementServer::Response r;
              r.body = AnnouncementServer::exampleBody();
              r.cutShortAfter = 40;
              return r;
          }(),
          unchanged,
          {} },
        { "redirected to http",
          [&]
          {
              AnnouncementServer::Response r;
              // Uses the list path, so that a followed redirect would look like a second list
              // request and fail the comparison of the requests.
              r.redirectTo = url ("http", "/api/announcements?plugin_name=ORVANTE");
              return r;
          }(),
          unchanged,
          {} },
        { "redirected to a relative path, which stays on http",
          []
          {
              AnnouncementServer::Response r;
              // A relative address keeps the scheme of the request, so it must be treated like the
              // full http address above.
              r.redirectTo = "/api/announcements?again";
              return r;
          }(),
          unchanged,
          {} },
        // Followed: the client opens TLS to the address, which this server cannot answer.
        { "redirected to https",
          [&]
          {
              AnnouncementServer::Response r;
              r.redirectTo = url ("https", "/api/announcements");
              return r;
          }(),
          unchanged,
          { "(TLS handshake)" } },
    };

    for (const auto& c : cases)
    {
        // Adds the case name to each failure below, including those that do not print it
        // themselves.
        SCOPED_TRACE (c.name);
        server.clearRequestLines();
        // Set directly, because answer() has no arguments for rate, length or redirect.
        server.setListResponse (c.response);

        OrvanteAudioProcessor p;
        p.announcements = { oldEntry };
        const auto start = juce::Time::getMillisecondCounterHiRes();
        p.fetchAnnouncements();

        // The bound is 8 s, the 5 s deadline and 3 s of room, and it holds for each case, finished
        // or given up.
        EXPECT_LT (elapsedMsSince (start), listDeadlineGiveUpMs);
        EXPECT_EQ (describe (p.announcements), c.list);

        auto lines = requestLines();
        // front() and erase() need at least one line.
        ASSERT_FALSE (lines.empty());
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the line.
        EXPECT_EQ (lines.front().rfind ("GET /api/announcements?", 0), 0u) << lines.front();
        lines.erase (lines.begin());
        // What is left was sent after the list request. An empty list of requests therefore also
        // rules out a repeated attempt.
        EXPECT_EQ (lines, c.requests);
    }
}

// A report has no use for the body, but a server that keeps sending could still hold the caller.
// The call must return within 6 s, the 3 s deadline and 3 s of room, and must not be sent again.
TEST_F (AnnouncementClientTest, ReportsEndByTheirDeadline)
{
    AnnouncementServer::Response trickle;
    // Slow but never silent for long, so the connection stays busy while the report waits.
    trickle.bytesPerSecond = 20;
    AnnouncementServer::Response endless;
    endless.endless = true;

    for (const auto& response : { trickle, endless })
    {
        server.clearRequestLines();
        server.setListResponse (response);

        OrvanteAudioProcessor p;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        p.trackAnnouncement ("welcome-1", "shown");

        EXPECT_LT (elapsedMsSince (start), reportDeadlineGiveUpMs);
        EXPECT_EQ (countRequests ("/api/announcements/track?"), 1);
    }
}

// Covers the path from a file on disk through the separate server program to the processor's list.
// It does not use the fixture, so it sets and removes the address itself.
TEST (AnnouncementServerProgram, BodyFileReplacesTheExample)
{
    // Gives an unused name and creates nothing, so the name can be used for a folder.
    const auto folder = juce::File::createTempFile ("announcement-body");
    ASSERT_TRUE (folder.createDirectory());
    const auto body = folder.getChildFile ("list.json");
    ASSERT_TRUE (body.replaceWithText (R"({"announcements":[{"id":"from-file","title":"File"}]})"));

    // Port 0 avoids a clash with other programs; the port actually taken is known only from the
    // program's output.
    testprocess::Background program (
        { ORVANTE_ANNOUNCEMENT_SERVER, "--port", "0", "--body", body.getFullPathName() });
    // Waiting for this line gives the address and also makes sure that the server is up before the
    // processor asks.
    const auto listening = program.waitForErrorLine (
        [] (const juce::String& line) { return line.startsWith ("Listening on "); }, 10000);
    // Ends the test if the line did not come, because the address is read from it below.
    ASSERT_TRUE (listening.has_value());

    ::setenv ("no_proxy", "*", 1);
    ::setenv (serverVariable,
              listening->fromFirstOccurrenceOf ("Listening on ", false, false).trim().toRawUTF8(), 1);
    // The variable must stay set until the fetch is done, since the client finds the server
    // through it.
    OrvanteAudioProcessor p;
    p.fetchAnnouncements();
    ::unsetenv (serverVariable);
    // Removed only after the fetch, so the file is there whenever the program reads it.
    folder.deleteRecursively();

    // The file has only an id and a title, so type, message and both link fields are empty. An
    // entry from the built-in example would show that the file was not used.
    EXPECT_EQ (describe (p.announcements), std::vector<std::string> { "from-file||File|||" });
}
