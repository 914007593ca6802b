#include "AnnouncementServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace
{
constexpr int pollMs = 50;
constexpr juce::uint32 requestReadTimeoutMs = 5000;
constexpr size_t maxRequestBytes = 64 * 1024;

juce::String reasonPhrase (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

juce::String pathOf (const juce::String& requestLine)
{
    return requestLine.fromFirstOccurrenceOf (" ", false, false)
        .upToFirstOccurrenceOf (" ", false, false)
        .upToFirstOccurrenceOf ("?", false, false);
}
} // namespace

class AnnouncementServer::Connection final : public juce::Thread
{
public:
    Connection (AnnouncementServer& ownerToUse, std::unique_ptr<juce::StreamingSocket> socketToUse)
        : juce::Thread ("announcement connection")
        , owner (ownerToUse)
        , socket (std::move (socketToUse))
    {
    }

    ~Connection() override
    {
        signalThreadShouldExit();
        notify();
        stopThread (2000);
    }

private:
    void run() override
    {
        const auto requestLine = readRequestLine();

        if (requestLine.isNotEmpty())
        {
            owner.record (requestLine);
            const auto response = owner.responseFor (requestLine);

            if (response.delayMs > 0)
                wait (response.delayMs);

            if (!threadShouldExit() && !response.closeWithoutAnswer)
                send (response);
        }

        socket->close();
    }

    juce::String readRequestLine()
    {
        std::string received;
        const auto deadline = juce::Time::getMillisecondCounter() + requestReadTimeoutMs;

        while (received.find ("\r\n\r\n") == std::string::npos && received.size() < maxRequestBytes &&
               juce::Time::getMillisecondCounter() < deadline && !threadShouldExit())
        {
            const auto ready = socket->waitUntilReady (true, pollMs);

            if (ready < 0)
                break;

            if (ready == 0)
                continue;

            char buffer[4096];
            const auto numRead = socket->read (buffer, static_cast<int> (sizeof (buffer)), false);

            if (numRead <= 0)
                break;

            received.append (buffer, static_cast<size_t> (numRead));
        }

        const auto lineEnd = received.find ("\r\n");

        if (lineEnd == std::string::npos)
            return {};

        return juce::String::fromUTF8 (received.data(), static_cast<int> (lineEnd));
    }

    void send (const Response& response)
    {
        juce::MemoryOutputStream message;
        message << "HTTP/1.1 " << response.status << " " << reasonPhrase (response.status) << "\r\n"
                << "Content-Type: " << response.contentType << "\r\n"
                << "Content-Length: " << static_cast<juce::int64> (response.body.getSize()) << "\r\n"
                << "Connection: close\r\n\r\n";
        message.write (response.body.getData(), response.body.getSize());

        const auto* data = static_cast<const char*> (message.getData());
        auto remaining = message.getDataSize();

        // Non-blocking sends without SIGPIPE: a client that has given up must not stall or kill the server.
        while (remaining > 0 && !threadShouldExit())
        {
            const auto ready = socket->waitUntilReady (false, pollMs);

            if (ready < 0)
                return;

            if (ready == 0)
                continue;

            const auto numSent =
                ::send (socket->getRawSocketHandle(), data, juce::jmin (remaining, size_t { 65536 }),
                        MSG_NOSIGNAL | MSG_DONTWAIT);

            if (numSent < 0)
            {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;

                return;
            }

            data += numSent;
            remaining -= static_cast<size_t> (numSent);
        }
    }

    AnnouncementServer& owner;
    std::unique_ptr<juce::StreamingSocket> socket;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Connection)
};

AnnouncementServer::AnnouncementServer()
    : juce::Thread ("announcement server")
{
    listResponse.body = exampleBody();
}

AnnouncementServer::~AnnouncementServer()
{
    stop();
}

bool AnnouncementServer::start (int portToUse)
{
    stop();

    if (!listener.createListener (portToUse, "127.0.0.1"))
        return false;

    port = listener.getBoundPort();
    startThread();
    return true;
}

void AnnouncementServer::stop()
{
    stopThread (2000);
    connections.clear();
    listener.close();
}

void AnnouncementServer::setListResponse (Response response)
{
    const juce::ScopedLock sl (lock);
    listResponse = std::move (response);
}

juce::StringArray AnnouncementServer::getRequestLines() const
{
    const juce::ScopedLock sl (lock);
    return requestLines;
}

void AnnouncementServer::clearRequestLines()
{
    const juce::ScopedLock sl (lock);
    requestLines.clear();
}

void AnnouncementServer::record (const juce::String& requestLine)
{
    const juce::ScopedLock sl (lock);
    requestLines.add (requestLine);

    if (onRequestLine != nullptr)
        onRequestLine (requestLine);
}

AnnouncementServer::Response AnnouncementServer::responseFor (const juce::String& requestLine) const
{
    const juce::ScopedLock sl (lock);
    const auto path = pathOf (requestLine);

    if (path == "/api/announcements")
        return listResponse;

    Response other;
    other.status = path == "/api/announcements/track" ? 200 : 404;
    other.contentType = "text/plain";
    other.delayMs = listResponse.delayMs;
    other.closeWithoutAnswer = listResponse.closeWithoutAnswer;
    return other;
}

void AnnouncementServer::run()
{
    while (!threadShouldExit())
    {
        const auto ready = listener.waitUntilReady (true, pollMs);

        if (ready < 0)
            return;

        if (ready == 0)
            continue;

        std::unique_ptr<juce::StreamingSocket> socket (listener.waitForNextConnection());

        if (socket == nullptr)
            continue;

        reapFinishedConnections();
        connections.push_back (std::make_unique<Connection> (*this, std::move (socket)));
        connections.back()->startThread();
    }
}

void AnnouncementServer::reapFinishedConnections()
{
    connections.erase (std::remove_if (connections.begin(), connections.end(),
                                       [] (const auto& c) { return !c->isThreadRunning(); }),
                       connections.end());
}

juce::MemoryBlock AnnouncementServer::textBody (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::MemoryBlock AnnouncementServer::exampleBody()
{
    return textBody (R"({"announcements":[)"
                     R"({"id":"welcome-1","type":"info","title":"Welcome to ORVANTE",)"
                     R"("message":"Thanks for riding with us.","linkText":"Read more",)"
                     R"("linkUrl":"https://halvane.audio/news"},)"
                     R"({"id":"update-1","type":"update","title":"ORVANTE 1.8.1 is out",)"
                     R"("message":"Smoother rides on long notes.","linkText":"Download",)"
                     R"("linkUrl":"https://halvane.audio/download"}]})");
}

juce::MemoryBlock AnnouncementServer::generatedListBody (int numEntries)
{
    juce::MemoryOutputStream body;
    body << R"({"announcements":[)";

    for (int i = 1; i <= numEntries; ++i)
        body << (i > 1 ? "," : "") << R"({"id":"bulk-)" << i << R"(","title":"Entry )" << i << R"("})";

    body << "]}";
    return body.getMemoryBlock();
}

juce::MemoryBlock AnnouncementServer::binaryBody (size_t numBytes)
{
    juce::MemoryBlock body (numBytes);

    // An odd step walks through all 256 byte values before repeating.
    for (size_t i = 0; i < numBytes; ++i)
        body[i] = static_cast<char> ((i * 167 + 13) & 0xff);

    return body;
}
