#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// One HTTP GET through the framework's web stream, bounded in total time and in the size of its body.
// The framework's own time-out covers only the connection and a transfer slower than 100 bytes a second; a
// server that trickles, or sends without end, would hold the calling thread (the host's message thread)
// for as long as it likes. Here a watchdog cancels the stream at the deadline, the body is read in chunks
// against a cap, and redirects are followed one by one so that each target can be checked first.
class BoundedHttpRequest final
{
public:
    struct Options
    {
        int connectionTimeoutMs = 2000;
        // The whole request, redirects included. A cancelled stream returns within about a second (the
        // framework waits on its sockets in steps of up to 980 ms).
        int deadlineMs = 5000;
        size_t maximumBodyBytes = 1 << 20;
        bool readBody = true;
        int maximumRedirects = 5;
    };

    // The whole body (empty when readBody is false), or nothing when no stream came back, the transfer was
    // cut short (deadline, cap, a dropped connection, the framework's own abort), or a redirect went
    // anywhere but an https address, or more often than allowed.
    static std::optional<juce::MemoryBlock> get (const juce::String& address, const Options& options);

    // The address that a Location header names, resolved against the address that answered with it.
    static juce::String resolveRedirect (const juce::String& base, const juce::String& location);

    // Redirects lead only to https addresses.
    static bool isAllowedRedirect (const juce::String& address);

private:
    class Watchdog;

    BoundedHttpRequest() = delete;
};
