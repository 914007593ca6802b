#pragma once

#include "helpers/Waiting.h"
#include "tools/announcement-server/AnnouncementServer.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// For the banner's tests against the stand-in server over loopback.
namespace bannertests
{
constexpr auto serverVariable = "ORVANTE_ANNOUNCEMENT_SERVER_URL";
constexpr auto fingerprintVariable = "ORVANTE_DEVICE_FINGERPRINT";

// Generous upper bounds for a request that stalls: each request's deadline (5 s for the list, 3 s for a
// report) plus room for a loaded machine and for the second that a cancelled stream may take. Only
// whether the window gets its thread back is tested, not how precisely.
constexpr double listGiveUpMs = 5000.0 + 4000.0;
constexpr double reportGiveUpMs = 3000.0 + 4000.0;

// What happened, in the order it happened, across threads: the requests as the server receives them
// ("list", "shown welcome-1", ...) and what the window did with its banner.
class EventLog final
{
public:
    void add (const std::string& event)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        events.push_back (event);
    }

    std::vector<std::string> all() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return events;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        events.clear();
    }

    // The server's request line as an event: "list", or the report's action and announcement id.
    static std::string requestEvent (const juce::String& requestLine)
    {
        if (requestLine.startsWith ("GET /api/announcements?"))
            return "list";

        const auto query =
            requestLine.fromFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf (" ", false, false);
        const auto value = [&query] (const char* key)
        {
            return juce::URL::removeEscapeChars (
                query.fromFirstOccurrenceOf (juce::String (key) + "=", false, false)
                    .upToFirstOccurrenceOf ("&", false, false));
        };

        if (requestLine.startsWith ("GET /api/announcements/track?"))
            return (value ("action") + " " + value ("announcement_id")).toStdString();

        return requestLine.toStdString();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> events;
};

// The stand-in server on a loopback port of its own, named to the plug-in through the environment, with
// every request it receives written to the log as it arrives (before it is answered).
class LoopbackServer final
{
public:
    explicit LoopbackServer (EventLog& logToUse)
        : log (logToUse)
    {
        server.onRequestLine = [this] (const juce::String& line) { log.add (EventLog::requestEvent (line)); };
        ::setenv ("no_proxy", "*", 1);
        ::setenv ("NO_PROXY", "*", 1);
        started = server.start (0);
        url = "http://127.0.0.1:" + juce::String (server.getPort());
        ::setenv (serverVariable, url.toRawUTF8(), 1);
        ::setenv (fingerprintVariable, "test-device", 1);
    }

    ~LoopbackServer()
    {
        server.stop();
        ::unsetenv (serverVariable);
        ::unsetenv (fingerprintVariable);
    }

    void answerWith (AnnouncementServer::Response response) { server.setListResponse (std::move (response)); }

    void answerWithBody (const juce::String& body)
    {
        AnnouncementServer::Response response;
        response.body = AnnouncementServer::textBody (body);
        answerWith (std::move (response));
    }

    bool started = false;
    juce::String url;

private:
    EventLog& log;
    AnnouncementServer server;

    JUCE_DECLARE_NON_COPYABLE (LoopbackServer)
};

// A list answer of one announcement, its link written into the body as it stands.
inline juce::String oneEntryBody (const juce::String& id, const juce::String& linkUrl)
{
    return R"({"announcements":[{"id":")" + id + R"(","type":"info","title":"News","message":"Read this.",)" +
           R"("linkText":"Open","linkUrl":")" + linkUrl + R"("}]})";
}

// Runs the message loop until everything posted so far has run: deferred calls are delivered in the order
// in which they were posted, so a call posted now runs after all of them. False when that took longer than
// the time-out.
inline bool runPostedCalls (int timeoutMs = 30000)
{
    const auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    return waiting::dispatchUntil ([ran] { return *ran; }, timeoutMs);
}
} // namespace bannertests
