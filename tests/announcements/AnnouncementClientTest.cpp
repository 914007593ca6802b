/*
 * Checks the announcement client by running a real audio processor against a small HTTP server on
 * the loopback address. The fixture starts the server, names it through an environment variable,
 * and lets a test choose the answer before the processor fetches the list or sends a report. The
 * tests then compare the request lines the server recorded, the processor's announcement list and
 * the time of its last fetch. An old entry is put into the list beforehand, so that a list left
 * alone can be told from one emptied or replaced. The variables belong to the whole process, so
 * these tests must not share a process with others running at the same time.
 */
#include "announcements/AnnouncementClient.h"
#include "announcements/AnnouncementSettings.h"
#include "engine/OrvanteAudioProcessor.h"
#include "tools/announcement-server/AnnouncementServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// Hands the fetch a chosen clock value, so that tests can place calls a day apart without waiting.
// It stands outside the unnamed namespace, which gives the name external linkage and lets other
// files refer to it.
struct AnnouncementClientTestAccess
{
    static void fetchAt (OrvanteAudioProcessor& p, std::int64_t nowMs) { p.fetchAnnouncements (nowMs); }
};

namespace
{
constexpr auto serverVariable = "ORVANTE_ANNOUNCEMENT_SERVER_URL";
constexpr auto fingerprintVariable = "ORVANTE_DEVICE_FINGERPRINT";
// 24 x 60 x 60 x 1000 ms, the shortest gap between two list requests.
constexpr std::int64_t dayMs = 86'400'000;
// An arbitrary start that is far above two days, so the case that sets the clock back by 2 * dayMs
// still passes a positive time.
constexpr std::int64_t someTimeMs = 1'700'000'000'000;

// The time-outs are written out here and not read from the client, so a change to the client's
// values must be repeated here.
constexpr double listTimeoutMs = 2000.0;
constexpr double reportTimeoutMs = 1000.0;
// Room allowed around a time-out: the transfer gives up on the first check after it runs out.
constexpr double timeoutMarginMs = 500.0;

// Joins the six fields with bars and keeps the empty ones, so an entry with only the id k1 reads
// "k1|||||". One string per entry makes a failed comparison easy to read.
std::string describe (const Announcement& a)
{
    return (a.id + "|" + a.type + "|" + a.title + "|" + a.message + "|" + a.linkText + "|" + a.linkUrl)
        .toStdString();
}

// Keeps order and duplicates, so comparing two results also checks the sequence of the entries.
std::vector<std::string> describe (const std::vector<Announcement>& list)
{
    std::vector<std::string> result;

    for (const auto& a : list)
        result.push_back (describe (a));

    return result;
}

// Put into the list before a fetch. If it is still the only entry afterwards, the fetch did not
// touch the list; an empty list means that an answer was accepted and held no usable entry.
const Announcement oldEntry { "old", "note", "Old news", "Still here", "More", "https://halvane.audio/old" };
// Built from oldEntry while the program starts, so it must stay below it: objects in one file are
// initialised in the order in which they are written.
const std::vector<std::string> unchanged { describe (oldEntry) };
// What AnnouncementServer::exampleBody() must read as. The two have to be changed together.
const std::vector<std::string> exampleList {
    "welcome-1|info|Welcome to ORVANTE|Thanks for riding with us.|Read more|https://halvane.audio/news",
    "update-1|update|ORVANTE 1.8.1 is out|Smoother rides on long notes."
    "|Download|https://halvane.audio/download"
};

// Decodes the bytes as UTF-8, so that an id with accents reaches the client as characters and not
// as one character per byte.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The start must come from the same counter. It does not follow the wall clock, so a clock
// correction during a test does not distort the result.
double elapsedMsSince (double startMs)
{
    return juce::Time::getMillisecondCounterHiRes() - startMs;
}

// A TCP port on 127.0.0.1 that is bound but not listening: connections to it are refused, and nobody
// else can take it while it lives.
struct RefusingPort
{
    // The zeroed address asks for port 0, which makes the system pick a free port; getsockname
    // then tells which one. If a step fails, port stays 0, and the tests that need it check for
    // that first.
    RefusingPort()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        // The order matters: a failed socket is never bound, and the port is read only after a
        // successful bind.
        if (handle >= 0 && ::bind (handle, reinterpret_cast<sockaddr*> (&address), length) == 0 &&
            ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }

    ~RefusingPort()
    {
        if (handle >= 0)
            ::close (handle);
    }

    juce::String url() const { return "http://127.0.0.1:" + juce::String (port); }

    // Initialised before the constructor body runs, which is why the body can already bind it.
    int handle = ::socket (AF_INET, SOCK_STREAM, 0);
    int port = 0;

    // A copy would close the same handle a second time.
    JUCE_DECLARE_NON_COPYABLE (RefusingPort)
};

// A loopback server for each test, named to the client through the environment variable.
class AnnouncementClientTest : public testing::Test
{
protected:
    // The proxy exclusions come first, so that a proxy configured on the machine does not receive
    // the loopback requests. Port 0 lets the system choose, so the address can be built only after
    // the server has started.
    void SetUp() override
    {
        ::setenv ("no_proxy", "*", 1);
        ::setenv ("NO_PROXY", "*", 1);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE (server.start (0));
        serverUrl = "http://127.0.0.1:" + juce::String (server.getPort());
        useServer (serverUrl);
        ::setenv (fingerprintVariable, "test-device", 1);
    }

    // Removes the address and the fingerprint, so that later tests in the same process do not
    // inherit them.
    void TearDown() override
    {
        server.stop();
        ::unsetenv (serverVariable);
        ::unsetenv (fingerprintVariable);
    }

    // Replaces the address set before, so a test can point the client elsewhere after SetUp. An
    // empty text leaves the variable set but empty.
    static void useServer (const juce::String& url) { ::setenv (serverVariable, url.toRawUTF8(), 1); }

    // Starts from a fresh Response each time, so a delay or a closed connection from an earlier
    // case does not carry over. The same answer is also used for reports, as the report tests rely
    // on.
    void answer (int status, juce::MemoryBlock body, int delayMs = 0, bool close = false)
    {
        AnnouncementServer::Response response;
        response.status = status;
        response.body = std::move (body);
        response.delayMs = delayMs;
        response.closeWithoutAnswer = close;
        server.setListResponse (std::move (response));
    }

    // Converts to std::string so that a whole sequence can be compared at once and printed on
    // failure.
    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;

        for (const auto& line : server.getRequestLines())
            lines.push_back (line.toStdString());

        return lines;
    }

    // The question mark belongs to the prefix: "/api/announcements?" counts list requests only,
    // because a report continues with "/track?" at that point.
    int countRequests (const char* pathAndQuestionMark) const
    {
        auto count = 0;

        for (const auto& line : server.getRequestLines())
            count += line.startsWith (juce::String ("GET ") + pathAndQuestionMark) ? 1 : 0;

        return count;
    }

    AnnouncementServer server;
    juce::String serverUrl;
    RefusingPort refusingPort;
};
} // namespace

// Pins the exact request lines, including the order of the parameters. Reserved characters must be
// escaped, or the & in "a b+c&d=e" would begin a new parameter. A space becomes %20 and a plus
// %2B, while _-.~() stay as they are. Other characters are escaped byte by byte in UTF-8, so the
// euro sign becomes %E2%82%AC.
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
        // Without this, the lines of the case before would be compared too.
        server.clearRequestLines();
        ::setenv (fingerprintVariable, c.fingerprint, 1);

        // A new processor has no fetch behind it, so the 24 hour wait from the previous case does
        // not hold back its list request.
        OrvanteAudioProcessor p;
        p.fetchAnnouncements();
        p.trackAnnouncement (utf8 (c.id), c.action);

        // The list request comes first because the fetch was called first.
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

// A variable that is set but empty counts as a fingerprint of its own and does not fall back to
// the derived one. The parameter then goes out without an equals sign.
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

// With the variable unset, the client uses a value derived from the machine. The test checks the
// form of that value and that the device id itself does not appear in the request.
TEST_F (AnnouncementClientTest, DefaultFingerprintHidesTheDeviceId)
{
    ::unsetenv (fingerprintVariable);
    const auto deviceId = juce::SystemStats::getUniqueDeviceID();
    const auto derived = orvante::machineFingerprint ("ORVANTE");

    // Some machines may report no id; the derived value must then be empty too, and not a digest
    // of nothing that many machines would share.
    if (deviceId.isEmpty())
    {
        EXPECT_TRUE (derived.isEmpty());
    }
    else
    {
        // 64 hexadecimal digits, which is 256 bits.
        EXPECT_EQ (derived.length(), 64);
        EXPECT_TRUE (derived.containsOnly ("0123456789abcdef")) << derived;
        EXPECT_FALSE (derived.contains (deviceId.trim()));
        // The same name must give the same value again, while another name must give a different
        // one.
        EXPECT_EQ (derived, orvante::machineFingerprint ("ORVANTE"));
        EXPECT_NE (derived, orvante::machineFingerprint ("OTHER"));
    }

    const auto fingerprint = orvante::deviceFingerprint ("ORVANTE");
    OrvanteAudioProcessor p;
    p.fetchAnnouncements();

    // Stops here unless exactly one request arrived, because the next line reads the first entry.
    ASSERT_EQ (server.getRequestLines().size(), 1);
    const auto line = server.getRequestLines()[0];
    // Escaped as the client escapes it, so the comparison does not depend on which characters the
    // fingerprint holds.
    EXPECT_TRUE (line.contains ("device_fingerprint=" + juce::URL::addEscapeChars (fingerprint, true)))
        << line;

    // An empty id would be found in any line, so the check makes sense only when there is one.
    if (deviceId.isNotEmpty())
    {
        EXPECT_FALSE (line.contains (juce::URL::addEscapeChars (deviceId.trim(), true)));
    }
}

// With no address, a fetch changes neither the list nor the fetch time. The time stays at 0, so
// this call does not start the 24 hour wait.
TEST_F (AnnouncementClientTest, WithoutAServerAddressNothingIsSent)
{
    // Set to empty and not removed; the server from SetUp keeps running, so a request sent to it
    // by mistake would be recorded.
    useServer ("");

    OrvanteAudioProcessor p;
    p.announcements = { oldEntry };
    p.fetchAnnouncements();
    p.trackAnnouncement ("old", "shown");

    EXPECT_TRUE (requestLines().empty());
    EXPECT_EQ (describe (p.announcements), unchanged);
    EXPECT_EQ (p.lastAnnouncementFetchMs, 0);
}

// The wait runs from the last attempt, successful or not. After a request at T, a call at T +
// 86,399,999 ms is skipped and one at T + 86,400,000 ms goes out. A clock set back gives a
// negative gap, which counts as too early.
TEST_F (AnnouncementClientTest, ListIsRequestedAtMostOncePer24Hours)
{
    struct Call
    {
        std::int64_t atMs;
        // The server takes the request and closes the connection without answering, so the attempt
        // counts but brings no list.
        bool serverFails;
    };

    // In the first case the clock shows 1, less than a day after the stored 0, and a request is
    // still expected: 0 stands for no attempt yet. In "each attempt restarts the wait" the third
    // call comes two days less 1 ms after the first, but only a day less 1 ms after the second, so
    // two requests remain.
    const struct
    {
        const char* name;
        std::vector<Call> calls;
        int requests;
        // The clock value of the last call that led to a request; skipped calls leave it alone.
        std::int64_t lastFetchMs;
        std::vector<std::string> list;
    } cases[] = {
        { "first call, clock near 1970", { { 1, false } }, 1, 1, exampleList },
        { "1 ms short of 24 h",
          { { someTimeMs, false }, { someTimeMs + dayMs - 1, false } },
          1,
          someTimeMs,
          exampleList },
        { "exactly 24 h",
          { { someTimeMs, false }, { someTimeMs + dayMs, false } },
          2,
          someTimeMs + dayMs,
          exampleList },
        { "each attempt restarts the wait",
          { { someTimeMs, false }, { someTimeMs + dayMs, false }, { someTimeMs + 2 * dayMs - 1, false } },
          2,
          someTimeMs + dayMs,
          exampleList },
        { "clock set back 1 ms",
          { { someTimeMs, false }, { someTimeMs - 1, false } },
          1,
          someTimeMs,
          exampleList },
        { "clock set back 2 days",
          { { someTimeMs, false }, { someTimeMs - 2 * dayMs, false } },
          1,
          someTimeMs,
          exampleList },
        { "failed attempt starts the wait",
          { { someTimeMs, true }, { someTimeMs + 3'600'000, false } },
          1,
          someTimeMs,
          unchanged },
        { "failed attempt 24 h later keeps the list",
          { { someTimeMs, false }, { someTimeMs + dayMs, true } },
          2,
          someTimeMs + dayMs,
          exampleList },
    };

    for (const auto& c : cases)
    {
        server.clearRequestLines();
        // One processor serves all calls of a case, since it carries the fetch time from one call
        // to the next.
        OrvanteAudioProcessor p;
        p.announcements = { oldEntry };

        for (const auto& call : c.calls)
        {
            // Set before each call, so success and failure can alternate within a case. The body
            // is the same in both, so only the closed connection can explain an unchanged list.
            answer (200, AnnouncementServer::exampleBody(), 0, call.serverFails);
            AnnouncementClientTestAccess::fetchAt (p, call.atMs);
        }

        EXPECT_EQ (countRequests ("/api/announcements?"), c.requests) << c.name;
        EXPECT_EQ (p.lastAnnouncementFetchMs, c.lastFetchMs) << c.name;
        EXPECT_EQ (describe (p.announcements), c.list) << c.name;
    }
}

// The reader looks for the key in quotes, directly followed by a colon and an opening quote, and
// takes the text up to the next quote. So "id" does not match inside "xid", a space around the
// colon finds nothing, and escapes are not decoded: a\"b ends after the backslash. A missing key,
// an unclosed value and an empty value all give an empty string.
TEST (ExtractJsonString, ReadsOnlyTheExactStringForm)
{
    const struct
    {
        const char* record;
        const char* key;
        const char* value;
    } cases[] = {
        { R"({"id":"a1","title":"T"})", "title", "T" },
        { R"({"id":""})", "id", "" },
        { R"({"id":"open})", "id", "" },
        { R"({"id":"first","id":"second"})", "id", "first" },
        { R"({"xid":"1","id":"2"})", "id", "2" },
        { R"({"Id":"1"})", "id", "" },
        { R"({"id" : "1"})", "id", "" },
        { R"({"id":"a\"b"})", "id", "a\\" },
        { R"({"id":"tab\tnew\nline\u00e9"})", "id", R"(tab\tnew\nline\u00e9)" },
        { R"({"id":"x"})", "missing", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orvante::extractJsonString (c.record, c.key), juce::String (c.value)) << c.record;
}

// An answer has one of three results: the list is replaced, emptied or left alone. A body that
// holds the exact key is scanned whatever the HTTP status is; without the key, or without a
// complete answer, the old list stays.
TEST_F (AnnouncementClientTest, ResponseScan)
{
    // Must match what AnnouncementServer::generatedListBody writes: an id and a title for each
    // number, counted from 1.
    std::vector<std::string> manyEntries;

    for (int i = 1; i <= 50'000; ++i)
        manyEntries.push_back ("bulk-" + std::to_string (i) + "||Entry " + std::to_string (i) + "|||");

    const auto text = [] (const char* body) { return AnnouncementServer::textBody (body); };
    // With port 0 the refused case would not be aimed at the reserved port.
    ASSERT_NE (refusingPort.port, 0);
    const auto refused = refusingPort.url();

    // The bracket cases fit a scan from the first [ to the last ], taking each record from a { to
    // the next }. So {"id":"nest","meta":{"x":"1"} is one record, and the title behind it is lost.
    // In {"id":"c1"},{"id":"c2"]} the last brace lies behind the ], so c2 has no end and is
    // dropped.
    const struct
    {
        const char* name;
        int status;
        juce::MemoryBlock body;
        std::vector<std::string> list;
        // The last three fields have defaults, so most cases can leave them out.
        int delayMs = 0;
        bool close = false;
        bool refuse = false;
    } cases[] = {
        { "two usable objects, in order", 200, AnnouncementServer::exampleBody(), exampleList },
        { "missing, empty, numeric and spaced ids are skipped",
          200,
          text (R"({"announcements":[{"id":"k1"},{"title":"no id"},{"id":"","title":"empty"},)"
                R"({"id":7,"title":"number"},{"id": "sp","title":"space after"},{"id" :"sp"},{"id":"k2"}]})"),
          { "k1|||||", "k2|||||" } },
        { "white space around a colon empties that field",
          200,
          text (R"({"announcements":[{"id":"w","type" :"a","title": "b","message":"c"}]})"),
          { "w|||c||" } },
        { "values that are not strings read as empty",
          200,
          text (R"({"announcements":[{"id":"n","type":null,"title":true,"message":12,"linkText":["x"]}]})"),
          { "n|||||" } },
        { "an escaped quote ends the title, backslash kept",
          200,
          text (R"({"announcements":[{"id":"e","title":"Say \"hi\"","message":"a\nb \u00e9"}]})"),
          { R"(e||Say \|a\nb \u00e9||)" } },
        { "a nested object cuts the record short",
          200,
          text (
              R"({"announcements":[{"id":"nest","meta":{"x":"1"},"title":"lost"},{"id":"after","title":"kept"}]})"),
          { "nest|||||", "after||kept|||" } },
        { "brackets outside the list and inside values",
          200,
          text (R"({"tags":["a"],"announcements":[{"id":"b1","title":"see [1]"}],"note":"]"})"),
          { "b1||see [1]|||" } },
        { "a record without its closing brace is dropped",
          200,
          text (R"({"announcements":[{"id":"c1"},{"id":"c2"]})"),
          { "c1|||||" } },
        { "duplicate keys: the first counts",
          200,
          text (R"({"announcements":[{"id":"d1","title":"first","title":"second","id":"d2"}]})"),
          { "d1||first|||" } },
        { "key case is exact",
          200,
          text (R"({"announcements":[{"ID":"up"},{"id":"low","Title":"T","title":"t"}]})"),
          { "low||t|||" } },
        { "an empty list empties the list", 200, text (R"({"announcements":[]})"), {} },
        { "no [ empties the list", 200, text (R"({"announcements":{"id":"x1"}})"), {} },
        { "] before the first [ empties the list",
          200,
          text (R"({"announcements":"]","more":[{"id":"x2"}})"),
          {} },
        { "a huge list is read whole", 200, AnnouncementServer::generatedListBody (50'000), manyEntries },
        { "HTTP 500 with the key is scanned",
          500,
          text (R"({"announcements":[{"id":"e500"}]})"),
          { "e500|||||" } },
        { "HTTP 500 without the key", 500, text ("<html>Internal Server Error</html>"), unchanged },
        { "the key in another case", 200, text (R"({"Announcements":[{"id":"x3"}]})"), unchanged },
        { "a body without the key", 200, text (R"({"news":[{"id":"x4"}]})"), unchanged },
        { "an empty body", 200, {}, unchanged },
        { "a body that is not text", 200, AnnouncementServer::binaryBody (65'536), unchanged },
        { "closed without an answer", 200, AnnouncementServer::exampleBody(), unchanged, 0, true },
        { "connection refused", 200, AnnouncementServer::exampleBody(), unchanged, 0, false, true },
        { "slower than the time-out", 200, AnnouncementServer::exampleBody(), unchanged, 5000 },
    };

    for (const auto& c : cases)
    {
        // Set for every case, as is the address below, so that a refusing port or a delay ends
        // with the case that asked for it.
        answer (c.status, c.body, c.delayMs, c.close);
        useServer (c.refuse ? refused : serverUrl);

        OrvanteAudioProcessor p;
        p.announcements = { oldEntry };
        const auto start = juce::Time::getMillisecondCounterHiRes();
        p.fetchAnnouncements();

        // A stalled answer is given up at the time-out; a long one that flows is read to its end.
        if (c.delayMs > 0)
        {
            const auto elapsedMs = elapsedMsSince (start);
            EXPECT_LT (elapsedMs, listTimeoutMs + timeoutMarginMs) << c.name;
            // The lower bound shows that the client really waited for the answer: 1500 to 2500 ms
            // are accepted.
            EXPECT_GT (elapsedMs, listTimeoutMs - timeoutMarginMs) << c.name;
        }

        // Failed attempts record a time too, which starts the 24 hour wait.
        EXPECT_NE (p.lastAnnouncementFetchMs, 0) << c.name;

        // A long list is compared without printing it.
        if (c.list.size() > 10)
        {
            EXPECT_TRUE (describe (p.announcements) == c.list) << c.name << ": " << p.announcements.size();
        }
        else
        {
            EXPECT_EQ (describe (p.announcements), c.list) << c.name;
        }
    }
}

// Reports do not depend on the list: they are sent after a failed fetch, are not held to the 24
// hour wait, and leave both the list and the fetch time alone whatever the server does.
TEST_F (AnnouncementClientTest, ReportsGoOutWhateverTheListDidAndChangeNothing)
{
    OrvanteAudioProcessor p;
    p.announcements = { oldEntry };

    answer (200, AnnouncementServer::exampleBody(), 0, true);
    AnnouncementClientTestAccess::fetchAt (p, someTimeMs);
    // The answer to the report carries a full list on purpose. If the client read it as a list,
    // the old entry would be gone.
    answer (200, AnnouncementServer::exampleBody());
    p.trackAnnouncement ("old", "shown");

    EXPECT_EQ (countRequests ("/api/announcements?"), 1);
    EXPECT_EQ (countRequests ("/api/announcements/track?"), 1);
    EXPECT_EQ (describe (p.announcements), unchanged);
    EXPECT_EQ (p.lastAnnouncementFetchMs, someTimeMs);

    // Exactly a day later the fetch is due again. It has to succeed, because the loop below takes
    // exampleList as the state that must survive.
    AnnouncementClientTestAccess::fetchAt (p, someTimeMs + dayMs);
    ASSERT_EQ (describe (p.announcements), exampleList);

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
        // An empty list would empty the processor's list if a report's answer were scanned.
        answer (200, AnnouncementServer::textBody (R"({"announcements":[]})"), s.delayMs, s.close);
        useServer (s.refuse ? refused : serverUrl);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        p.trackAnnouncement ("welcome-1", "dismissed");

        const auto elapsedMs = elapsedMsSince (start);
        // Holds for every server here, so a report may take at most 1500 ms even if no answer
        // comes.
        EXPECT_LT (elapsedMs, reportTimeoutMs + timeoutMarginMs) << s.name;

        if (s.delayMs > 0)
        {
            // Checked only for the stalled server; the others may end at once.
            EXPECT_GT (elapsedMs, reportTimeoutMs - timeoutMarginMs) << s.name;
        }

        // A refused connection goes to the other port, so this server sees nothing. A closed or
        // late answer still counts once, because the request line arrived before it.
        EXPECT_EQ (countRequests ("/api/announcements/track?"), s.refuse ? 0 : 1) << s.name;
        EXPECT_EQ (describe (p.announcements), exampleList) << s.name;
        EXPECT_EQ (p.lastAnnouncementFetchMs, someTimeMs + dayMs) << s.name;
    }
}
