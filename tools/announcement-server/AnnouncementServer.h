#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

// A stand-in for the maker's announcement server, on 127.0.0.1 only. Answers "/api/announcements" with
// the list response it is given, "/api/announcements/track" with an empty 200, anything else with 404,
// and records the request line of every request it receives ("(TLS handshake)" for a client that tries
// https on it, as one does that follows a redirect to https). Each connection gets a thread of its own,
// so a delayed answer holds up no other request.
class AnnouncementServer final : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::String contentType { "application/json" };
        // The faults below apply to every request, the reports included.
        int delayMs = 0;
        bool closeWithoutAnswer = false;
        // Sends the whole answer, headers included, at this many bytes a second (0: at once).
        int bytesPerSecond = 0;
        // A body without end (until the client lets go, or for at most a minute and 256 MiB): a list that
        // opens and never closes.
        bool endless = false;
        // Declares the whole body but closes the connection after this many of its bytes (-1: sends all).
        int cutShortAfter = -1;
        // Answers with "302 Found" and this address in the Location header instead of the body.
        juce::String redirectTo;
    };

    AnnouncementServer();
    ~AnnouncementServer() override;

    // Port 0 takes any free port. False when the port cannot be had.
    bool start (int port);
    void stop();
    int getPort() const noexcept { return port; }

    void setListResponse (Response response);
    juce::StringArray getRequestLines() const;
    void clearRequestLines();

    // Called with each request line as it arrives, on the connection's thread; calls are serialised.
    std::function<void (const juce::String&)> onRequestLine;

    static juce::MemoryBlock textBody (const juce::String& text);
    static juce::MemoryBlock exampleBody();
    // A list of the given number of entries, "bulk-1" onwards.
    static juce::MemoryBlock generatedListBody (int numEntries);
    // Bytes that are not text: every byte value, NUL and invalid UTF-8 included.
    static juce::MemoryBlock binaryBody (size_t numBytes);

private:
    class Connection;

    void run() override;
    void record (const juce::String& requestLine);
    Response responseFor (const juce::String& requestLine) const;
    void reapFinishedConnections();

    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection lock;
    Response listResponse;
    juce::StringArray requestLines;
    std::vector<std::unique_ptr<Connection>> connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnnouncementServer)
};
