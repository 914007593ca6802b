/*
 * Serves HTTP on plain sockets, with one thread that accepts clients and one more for each client.
 * A connection reads the request up to its blank line, has the first line recorded, takes its own
 * copy of the response to give, waits out the delay, sends and closes. The lock guards the list
 * response and the recorded lines, which connection threads share with callers. The list of
 * connections has no lock: the accepting thread alone changes it while running, and stop() clears
 * it after that thread has ended.
 */
#include "AnnouncementServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace
{
// The longest a socket wait lasts before its loop looks at the exit flag again; it has to stay
// well below the 2000 ms that stopThread() allows.
constexpr int pollMs = 50;
constexpr juce::uint32 requestReadTimeoutMs = 5000;
// Tested before each read of up to 4096 bytes, so the text can end up to 4095 bytes over it.
constexpr size_t maxRequestBytes = 64 * 1024;
constexpr size_t endlessMaxBytes = 256 * 1024 * 1024;
constexpr juce::uint32 endlessMaxMs = 60000;
// No plain HTTP request begins with this control byte, so the first byte received is enough to
// tell the two apart.
constexpr char tlsHandshakeRecord = 0x16;
const juce::String tlsHandshake ("(TLS handshake)");

juce::String reasonPhrase (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 302:
            return "Found";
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

// "GET /api/announcements?v=1 HTTP/1.1" gives "/api/announcements". A line without a space gives
// an empty path, which responseFor() answers with 404.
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

    // The thread has to end before the socket it uses is destroyed. The notify() cuts short a
    // wait() in run() or sendAll(), so a long delay does not use up the 2000 ms.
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

        // A client that sends no complete line is closed without a record or an answer.
        if (requestLine.isNotEmpty())
        {
            owner.record (requestLine);
            // This is a copy, so a setListResponse() during the delay changes later answers but
            // not this one.
            const auto response = owner.responseFor (requestLine);

            // A negative time would make wait() last until notified, so just a positive one gets
            // there. The wait may also end early on shutdown, hence the exit test after it.
            if (response.delayMs > 0)
                wait (response.delayMs);

            if (!threadShouldExit() && !response.closeWithoutAnswer && requestLine != tlsHandshake)
                send (response);
        }

        socket->close();
    }

    juce::String readRequestLine()
    {
        std::string received;
        const auto deadline = juce::Time::getMillisecondCounter() + requestReadTimeoutMs;

        // The whole text is searched after each read, because the blank line may arrive split over
        // two of them.
        while (received.find ("\r\n\r\n") == std::string::npos && received.size() < maxRequestBytes &&
               juce::Time::getMillisecondCounter() < deadline && !threadShouldExit())
        {
            const auto ready = socket->waitUntilReady (true, pollMs);

            if (ready < 0)
                break;

            if (ready == 0)
                continue;

            char buffer[4096];
            // With false the call returns what has arrived; true would hold out for a full buffer
            // that a short request never fills.
            const auto numRead = socket->read (buffer, static_cast<int> (sizeof (buffer)), false);

            if (numRead <= 0)
                break;

            received.append (buffer, static_cast<size_t> (numRead));

            // A TLS client speaks first with a handshake record; it gets no answer here.
            if (received.front() == tlsHandshakeRecord)
                return tlsHandshake;
        }

        // A request broken off by the time-out, the size limit or the client still counts if its
        // first line came in whole.
        const auto lineEnd = received.find ("\r\n");

        if (lineEnd == std::string::npos)
            return {};

        return juce::String::fromUTF8 (received.data(), static_cast<int> (lineEnd));
    }

    void send (const Response& response)
    {
        juce::MemoryOutputStream head;
        const auto redirect = response.redirectTo.isNotEmpty();
        // A redirect overrides the configured status: 500 together with redirectTo still goes out
        // as 302.
        head << "HTTP/1.1 " << (redirect ? 302 : response.status) << " "
             << reasonPhrase (redirect ? 302 : response.status) << "\r\n"
             << "Content-Type: " << response.contentType << "\r\n";

        if (redirect)
            head << "Content-Length: 0\r\nLocation: " << response.redirectTo << "\r\n";
        else if (!response.endless)
            head << "Content-Length: " << static_cast<juce::int64> (response.body.getSize()) << "\r\n";

        // An endless body has no declared length, so closing the connection is what ends it for
        // the client.
        head << "Connection: close\r\n\r\n";
        Pacer pacer (response.bytesPerSecond);

        if (!sendAll (head.getData(), head.getDataSize(), pacer) || redirect)
            return;

        if (response.endless)
        {
            sendEndlessList (pacer);
            return;
        }

        auto bodySize = response.body.getSize();

        // With a body of 1000 bytes and a cut of 100, the header has declared 1000 and 100 are
        // sent. A cut of 0 sends the header alone.
        if (response.cutShortAfter >= 0)
            bodySize = juce::jmin (bodySize, static_cast<size_t> (response.cutShortAfter));

        sendAll (response.body.getData(), bodySize, pacer);
    }

    // Spreads the bytes over time: a share every 100 ms.
    struct Pacer
    {
        explicit Pacer (int bytesPerSecondToUse)
            : bytesPerSecond (bytesPerSecondToUse)
        {
        }

        size_t nextShare (size_t remaining) const
        {
            // At 1000 bytes a second a share is 100 bytes. Below 10 the division gives 0, and a
            // share of 0 would keep sendAll() looping without progress, so one byte is the least.
            return bytesPerSecond > 0
                       ? juce::jmin (remaining, static_cast<size_t> (juce::jmax (1, bytesPerSecond / 10)))
                       : remaining;
        }

        int bytesPerSecond;
    };

    void sendEndlessList (const Pacer& pacer)
    {
        const juce::String opening (R"({"announcements":[)");
        const juce::String entry (R"({"id":"endless","title":"More"},)");

        if (!sendAll (opening.toRawUTF8(), opening.getNumBytesAsUTF8(), pacer))
            return;

        const auto started = juce::Time::getMillisecondCounter();
        size_t sent = 0;

        // The unsigned difference stays right when the millisecond counter wraps. sendAll() comes
        // last, so nothing more is sent once a limit is reached, and its failure ends the loop
        // when the client has gone.
        while (sent < endlessMaxBytes && juce::Time::getMillisecondCounter() - started < endlessMaxMs &&
               !threadShouldExit() && sendAll (entry.toRawUTF8(), entry.getNumBytesAsUTF8(), pacer))
            sent += entry.getNumBytesAsUTF8();
    }

    // Non-blocking sends without SIGPIPE: a client that has given up must not stall or kill the server.
    bool sendAll (const void* bytes, size_t size, const Pacer& pacer)
    {
        const auto* data = static_cast<const char*> (bytes);
        auto remaining = size;

        while (remaining > 0 && !threadShouldExit())
        {
            const auto share = pacer.nextShare (juce::jmin (remaining, size_t { 65536 }));

            if (pacer.bytesPerSecond > 0 && data != bytes)
                wait (100);

            // send() may take fewer bytes than offered; the inner loop finishes the share before
            // the next pause.
            auto shareLeft = share;

            while (shareLeft > 0 && !threadShouldExit())
            {
                const auto ready = socket->waitUntilReady (false, pollMs);

                if (ready < 0)
                    return false;

                if (ready == 0)
                    continue;

                const auto numSent =
                    ::send (socket->getRawSocketHandle(), data, shareLeft, MSG_NOSIGNAL | MSG_DONTWAIT);

                if (numSent < 0)
                {
                    // The socket can refuse data even just after it was reported ready; these
                    // errors mean trying again, others that the connection is lost.
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                        continue;

                    return false;
                }

                data += numSent;
                shareLeft -= static_cast<size_t> (numSent);
                remaining -= static_cast<size_t> (numSent);
            }
        }

        // Also false when shutdown interrupted the sending, so callers stop there. A size of 0
        // counts as sent.
        return remaining == 0;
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
    // Lets start() be called on a running server, which then moves to the new port; if that port
    // is refused, the server stays stopped.
    stop();

    if (!listener.createListener (portToUse, "127.0.0.1"))
        return false;

    port = listener.getBoundPort();
    startThread();
    return true;
}

// The accepting thread ends first, as it could otherwise add a connection while the list is being
// cleared. Clearing waits for each connection's thread.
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

// The callback runs with the lock held, so it must not wait for a thread that needs this server's
// lock, nor call stop(), which waits for the calling thread. Assign it before start(), since
// assignment takes no lock.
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

    // The list's status is not passed on, so a 503 for the list leaves reports at 200.
    // cutShortAfter is left out as well: this body is empty.
    Response other;
    other.status = path == "/api/announcements/track" ? 200 : 404;
    other.contentType = "text/plain";
    other.delayMs = listResponse.delayMs;
    other.closeWithoutAnswer = listResponse.closeWithoutAnswer;
    other.bytesPerSecond = listResponse.bytesPerSecond;
    other.endless = listResponse.endless;
    other.redirectTo = listResponse.redirectTo;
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

        // Done before the new connection is added: its thread has not started yet, so it would
        // count as finished and be removed.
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
    // The size is in bytes, not characters, and leaves out the terminating zero.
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

    // The comma comes before each entry but the first, so the list stays valid JSON; 0 entries
    // give "[]".
    for (int i = 1; i <= numEntries; ++i)
        body << (i > 1 ? "," : "") << R"({"id":"bulk-)" << i << R"(","title":"Entry )" << i << R"("})";

    body << "]}";
    return body.getMemoryBlock();
}

juce::MemoryBlock AnnouncementServer::binaryBody (size_t numBytes)
{
    // The first bytes are 13, 180 and 91; 256 bytes hold each value once.
    juce::MemoryBlock body (numBytes);

    // An odd step walks through all 256 byte values before repeating.
    for (size_t i = 0; i < numBytes; ++i)
        body[i] = static_cast<char> ((i * 167 + 13) & 0xff);

    return body;
}
