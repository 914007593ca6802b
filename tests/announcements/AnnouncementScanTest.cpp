/*
 * Checks how the plug-in asks for its announcement list and turns the answer into records, without
 * any network connection. The fetch tests hand a processor a chosen time and a request that only
 * records addresses, then look at its list, its last fetch time and the addresses. The other tests
 * call the parsing, address and text functions directly. Nearly all are tables of cases whose name
 * or input is printed on failure. Records are compared as single lines from describe, against
 * lists shared through the test data header. The server address comes from a process-wide
 * environment variable, which the fixture sets before each of its tests and removes afterwards.
 */
#include "AnnouncementTestData.h"
#include "announcements/AnnouncementClient.h"
#include "announcements/BoundedHttpRequest.h"
#include "engine/OrvanteAudioProcessor.h"
#include "tools/announcement-server/AnnouncementServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The list request's rules without a server: the clock and the request are the test's own.
struct AnnouncementClientTestAccess
{
    // Passes both arguments straight on, so a test can place two calls exactly one day apart
    // without waiting and can see whether the second one led to a request.
    static void fetchAt (OrvanteAudioProcessor& p, std::int64_t nowMs,
                         const orvante::AnnouncementListRequest& request)
    {
        p.fetchAnnouncements (nowMs, request);
    }
};

using namespace announcementdata;

namespace
{
constexpr auto serverVariable = "ORVANTE_ANNOUNCEMENT_SERVER_URL";
// 24 x 60 x 60 x 1000 milliseconds.
constexpr std::int64_t dayMs = 86'400'000;
// Far larger than two days, so the cases that set the clock back still have a positive time and
// differ from the starting value 0.
constexpr std::int64_t someTimeMs = 1'700'000'000'000;

// A request that counts itself and answers with the stand-in server's example list, or fails.
struct CountingRequest
{
    // The returned function keeps a pointer to this object, so the object must outlive it and stay
    // where it is. Functions made with different fail values add to the same addresses, which lets
    // one case mix failed and successful calls and still count them together.
    orvante::AnnouncementListRequest fails (bool fail)
    {
        return [this, fail] (const juce::String& address) -> std::optional<juce::String>
        {
            // Recorded before the outcome is decided, so a failed attempt counts as a request too.
            addresses.push_back (address.toStdString());

            if (fail)
                return std::nullopt;

            // The same body that the scan test expects to read as exampleList, so a successful
            // fetch is recognised by that list.
            return AnnouncementServer::exampleBody().toString();
        };
    }

    std::vector<std::string> addresses;
};

// Tests that go through fetchAnnouncements use this fixture, because without a server address no
// request would be made and the counts would mean nothing.
class AnnouncementRules : public testing::Test
{
protected:
    // The last argument overwrites a value inherited from the shell, so the outcome doesn't depend
    // on the machine. It runs before the test body creates its processor.
    void SetUp() override { ::setenv (serverVariable, "https://announcements.example", 1); }
    void TearDown() override { ::unsetenv (serverVariable); }
};
} // namespace

// The wait is measured from the last attempt, whether or not it succeeded. In the case of three
// calls, the third comes 2 days minus 1 ms after the first but only 1 day minus 1 ms after the
// second, so it makes no request and the count stays at 2. A clock set back also makes no request
// and leaves the stored time alone.
TEST_F (AnnouncementRules, ListIsRequestedAtMostOncePer24Hours)
{
    struct Call
    {
        std::int64_t atMs;
        bool requestFails;
    };

    // In the first case the clock reads 1 and the stored time is still 0. The difference is far
    // below a day, yet a request is expected: 0 means that nothing has been attempted, not an
    // attempt at time 0.
    const struct
    {
        const char* name;
        std::vector<Call> calls;
        int requests;
        // The time of the last attempt that was really made, failed ones included; a call held
        // back by the wait must not move it.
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
        // New for each case, so no wait or count carries over; within a case all calls share them,
        // since the wait is what is being tested.
        CountingRequest request;
        OrvanteAudioProcessor p;
        // A known earlier list tells a kept list from a replaced one: a failed first attempt must
        // leave exactly this entry.
        p.announcements = { oldEntry };

        for (const auto& call : c.calls)
            AnnouncementClientTestAccess::fetchAt (p, call.atMs, request.fails (call.requestFails));

        EXPECT_EQ (static_cast<int> (request.addresses.size()), c.requests) << c.name;
        EXPECT_EQ (p.lastAnnouncementFetchMs, c.lastFetchMs) << c.name;
        EXPECT_EQ (describe (p.announcements), c.list) << c.name;
    }
}

// The fingerprint holds a space and an ampersand. Unescaped, the ampersand would end the value
// after "a b" and start a new parameter; escaped, the two become %20 and %26.
TEST_F (AnnouncementRules, ListAddressCarriesTheProductAndTheEscapedFingerprint)
{
    ::setenv ("ORVANTE_DEVICE_FINGERPRINT", "a b&c", 1);
    CountingRequest request;
    OrvanteAudioProcessor p;
    AnnouncementClientTestAccess::fetchAt (p, someTimeMs, request.fails (false));
    ::unsetenv ("ORVANTE_DEVICE_FINGERPRINT");

    const std::vector<std::string> expected {
        "https://announcements.example/api/announcements?plugin_name=ORVANTE&device_fingerprint=a%20b%26c"
        "&license_type=paid"
    };
    // Comparing the whole vector also checks that exactly one request was made.
    EXPECT_EQ (request.addresses, expected);
}

TEST_F (AnnouncementRules, WithoutAServerAddressNothingIsRequested)
{
    ::setenv (serverVariable, "", 1);
    CountingRequest request;
    OrvanteAudioProcessor p;
    p.announcements = { oldEntry };
    AnnouncementClientTestAccess::fetchAt (p, someTimeMs, request.fails (false));

    EXPECT_TRUE (request.addresses.empty());
    EXPECT_EQ (describe (p.announcements), unchanged);
    // Still at its starting value, so no wait has begun and a later call with a server address
    // could ask at once.
    EXPECT_EQ (p.lastAnnouncementFetchMs, 0);
}

// The key matches only as quote, key, quote, colon, quote with nothing in between, and the value
// runs to the next quote. The opening quote belongs to the match, which is why "xid" isn't taken
// for "id". A backslash doesn't protect a quote, so a\"b gives a\, and escapes such as \n stay as
// written. A missing key, an unclosed value and an empty value all give an empty string.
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

TEST (AnnouncementScan, ReadsTheRecordsAsTheListAnswerWritesThem)
{
    // What describe gives for the generated list: entry 1 is "bulk-1||Entry 1|||", with type,
    // message and both link fields empty.
    std::vector<std::string> manyEntries;

    for (int i = 1; i <= 50'000; ++i)
        manyEntries.push_back ("bulk-" + std::to_string (i) + "||Entry " + std::to_string (i) + "|||");

    // No value means that the body held no list, so the caller has nothing to replace its own
    // with. That differs from an empty vector, which is a valid answer with no announcements.
    const std::optional<std::vector<std::string>> keepsTheList;

    // A record ends at the first closing brace. In the nested case the first record is therefore
    // {"id":"nest","meta":{"x":"1"}, its title is lost, and reading goes on at the next opening
    // brace, which still finds "after". Records without a usable id are left out; other unreadable
    // fields just become empty.
    const struct
    {
        const char* name;
        juce::String body;
        std::optional<std::vector<std::string>> list;
    } cases[] = {
        { "two usable objects, in order", AnnouncementServer::exampleBody().toString(), exampleList },
        { "missing, empty, numeric and spaced ids are skipped",
          R"({"announcements":[{"id":"k1"},{"title":"no id"},{"id":"","title":"empty"},)"
          R"({"id":7,"title":"number"},{"id": "sp","title":"space after"},{"id" :"sp"},{"id":"k2"}]})",
          std::vector<std::string> { "k1|||||", "k2|||||" } },
        { "white space around a colon empties that field",
          R"({"announcements":[{"id":"w","type" :"a","title": "b","message":"c"}]})",
          std::vector<std::string> { "w|||c||" } },
        { "values that are not strings read as empty",
          R"({"announcements":[{"id":"n","type":null,"title":true,"message":12,"linkText":["x"]}]})",
          std::vector<std::string> { "n|||||" } },
        { "an escaped quote ends the title, backslash kept",
          R"({"announcements":[{"id":"e","title":"Say \"hi\"","message":"a\nb \u00e9"}]})",
          std::vector<std::string> { R"(e||Say \|a\nb \u00e9||)" } },
        { "a nested object cuts the record short",
          R"({"announcements":[{"id":"nest","meta":{"x":"1"},"title":"lost"},{"id":"after","title":"kept"}]})",
          std::vector<std::string> { "nest|||||", "after||kept|||" } },
        { "brackets outside the list and inside values",
          R"({"tags":["a"],"announcements":[{"id":"b1","title":"see [1]"}],"note":"]"})",
          std::vector<std::string> { "b1||see [1]|||" } },
        { "a record without its closing brace is dropped", R"({"announcements":[{"id":"c1"},{"id":"c2"]})",
          std::vector<std::string> { "c1|||||" } },
        { "duplicate keys: the first counts",
          R"({"announcements":[{"id":"d1","title":"first","title":"second","id":"d2"}]})",
          std::vector<std::string> { "d1||first|||" } },
        { "key case is exact", R"({"announcements":[{"ID":"up"},{"id":"low","Title":"T","title":"t"}]})",
          std::vector<std::string> { "low||t|||" } },
        { "non-ASCII text around the records",
          juce::String::fromUTF8 (u8"{\"\u00e9\":\"\u20ac\",\"announcements\":[{\"id\":\"\u00fc1\",\"title\":"
                                  u8"\"Gr\u00fc\u00dfe\"}]}"),
          std::vector<std::string> {
              juce::String::fromUTF8 (u8"\u00fc1||Gr\u00fc\u00dfe|||").toStdString() } },
        { "an empty list empties the list", R"({"announcements":[]})", std::vector<std::string> {} },
        { "no [ empties the list", R"({"announcements":{"id":"x1"}})", std::vector<std::string> {} },
        { "] before the first [ empties the list", R"({"announcements":"]","more":[{"id":"x2"}})",
          std::vector<std::string> {} },
        { "a huge list is read whole", AnnouncementServer::generatedListBody (50'000).toString(),
          manyEntries },
        { "the key in another case", R"({"Announcements":[{"id":"x3"}]})", keepsTheList },
        { "a body without the key", R"({"news":[{"id":"x4"}]})", keepsTheList },
        { "an empty body", "", keepsTheList },
        { "an error page", "<html>Internal Server Error</html>", keepsTheList },
        { "a body that is not text", AnnouncementServer::binaryBody (65'536).toString(), keepsTheList },
    };

    for (const auto& c : cases)
    {
        const auto scanned = orvante::scanAnnouncementList (c.body);
        // Stops the test on a mismatch, because the comparison below reads c.list and may do so
        // only when it holds a value.
        ASSERT_EQ (scanned.has_value(), c.list.has_value()) << c.name;

        if (!scanned)
            continue;

        // A long list is compared without printing it.
        if (c.list->size() > 10)
            EXPECT_TRUE (describe (*scanned) == *c.list) << c.name << ": " << scanned->size();
        else
            EXPECT_EQ (describe (*scanned), *c.list) << c.name;
    }
}

TEST_F (AnnouncementRules, OnlyHttpsOrLoopbackServersAreAsked)
{
    const struct
    {
        const char* serverUrl;
        bool asked;
    } cases[] = {
        { "https://announcements.example", true },
        { "HTTPS://announcements.example:8443", true },
        { "http://127.0.0.1:8765", true },
        { "http://127.42.0.9", true },
        { "http://localhost:8765", true },
        { "http://LOCALHOST", true },
        { "http://[::1]:8765", true },
        { "http://announcements.example", false },
        { "http://10.0.0.1:8765", false },
        { "http://127.0.0.1.example.com", false },
        { "http://127.0.0.1@announcements.example", false },
        { "http://127.0.0.256", false },
        { "http://127.0.0", false },
        { "http://127.0.0.1:", false },
        { "http://127.0.0.1:80a", false },
        { "http://[::2]", false },
        { "ftp://127.0.0.1", false },
        { "file:///etc", false },
        { "announcements.example", false },
    };

    for (const auto& c : cases)
    {
        ::setenv (serverVariable, c.serverUrl, 1);
        // A processor kept from the previous address would still be in its 24-hour wait at the
        // same someTimeMs and would ask nothing.
        CountingRequest request;
        OrvanteAudioProcessor p;
        p.announcements = { oldEntry };
        AnnouncementClientTestAccess::fetchAt (p, someTimeMs, request.fails (false));

        EXPECT_EQ (orvante::isAllowedServerAddress (c.serverUrl), c.asked) << c.serverUrl;
        EXPECT_EQ (request.addresses.size(), c.asked ? 1u : 0u) << c.serverUrl;
        // A server that may not be asked counts as none: no attempt, no wait.
        EXPECT_EQ (p.lastAnnouncementFetchMs, c.asked ? someTimeMs : 0) << c.serverUrl;
        EXPECT_EQ (describe (p.announcements), c.asked ? exampleList : unchanged) << c.serverUrl;
    }
}

// Stricter than the rule for the server address: here even http on loopback is refused. Permission
// is judged on the resolved address, so a relative location inherits the scheme of the page that
// sent it.
TEST (AnnouncementRedirects, LeadOnlyToHttpsAddresses)
{
    // Has a port, a two-part path and a query so that each kind of relative location shows what it
    // keeps: "/other?x=1" keeps host and port, "list2" replaces only the last path part and drops
    // the query, and "//c.example/x" keeps just the scheme, losing port 8443.
    const auto base = "https://a.example:8443/api/announcements?plugin_name=ORVANTE";

    const struct
    {
        const char* location;
        const char* resolved;
        bool allowed;
    } cases[] = {
        { "https://b.example/list", "https://b.example/list", true },
        { "HTTPS://b.example", "HTTPS://b.example", true },
        { "/other?x=1", "https://a.example:8443/other?x=1", true },
        { "list2", "https://a.example:8443/api/list2", true },
        { "//c.example/x", "https://c.example/x", true },
        { "http://b.example/list", "http://b.example/list", false },
        { "http://127.0.0.1:8765/api/announcements", "http://127.0.0.1:8765/api/announcements", false },
        { "ftp://b.example/list", "ftp://b.example/list", false },
        { "file:///etc/passwd", "file:///etc/passwd", false },
        { "https:///nohost", "https:///nohost", false },
        { "javascript:alert(1)", "javascript:alert(1)", false },
    };

    for (const auto& c : cases)
    {
        const auto resolved = BoundedHttpRequest::resolveRedirect (base, c.location);
        EXPECT_EQ (resolved, juce::String (c.resolved)) << c.location;
        EXPECT_EQ (BoundedHttpRequest::isAllowedRedirect (resolved), c.allowed) << c.location;
    }

    // From the loopback stand-in, a relative redirect stays on http and is refused like any other.
    EXPECT_FALSE (BoundedHttpRequest::isAllowedRedirect (
        BoundedHttpRequest::resolveRedirect ("http://127.0.0.1:8765/api/announcements", "/elsewhere")));
}

// Each byte that can't be part of a valid character becomes its own U+FFFD, so e2 82 followed by z
// gives two of them and the z survives. A NUL byte is replaced as well, so it can't end the text
// early.
TEST (AnnouncementBody, BecomesTextWithoutBrokenSequences)
{
    const struct
    {
        const char* name;
        // A std::string rather than a character pointer, because the NUL case needs its length of
        // 3 given explicitly.
        std::string bytes;
        const char* text;
    } cases[] = {
        { "plain UTF-8", "{\"announcements\":[]} \xc3\xa9", u8"{\"announcements\":[]} \u00e9" },
        { "byte order mark dropped", "\xef\xbb\xbf{}", "{}" },
        { "lead byte at the end", "{\"announcements\":[{\"id\":\"a\"}]}\xf0",
          u8"{\"announcements\":[{\"id\":\"a\"}]}\ufffd" },
        { "cut-off sequence inside", "a\xe2\x82z", u8"a\ufffd\ufffdz" },
        { "stray continuation bytes", "\x80\xbf", u8"\ufffd\ufffd" },
        { "NUL byte", std::string ("a\0b", 3), u8"a\ufffdb" },
        { "overlong form", "\xc0\xaf", u8"\ufffd\ufffd" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orvante::bodyText (c.bytes.data(), c.bytes.size()), juce::String::fromUTF8 (c.text))
            << c.name;

    // A body whose text ends in a cut-off sequence is still scanned to its end.
    const std::string cutOff = "{\"announcements\":[{\"id\":\"a\"}]}\xf0";
    const auto list = orvante::scanAnnouncementList (orvante::bodyText (cutOff.data(), cutOff.size()));
    ASSERT_TRUE (list.has_value());
    EXPECT_EQ (describe (*list), std::vector<std::string> { "a|||||" });
}
