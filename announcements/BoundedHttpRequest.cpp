#include "BoundedHttpRequest.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
constexpr int readChunkBytes = 16384;

bool isRedirectStatus (int status) noexcept
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "scheme:" at the start, as RFC 3986 writes it.
bool hasScheme (const juce::String& address)
{
    const auto colon = address.indexOfChar (':');

    if (colon <= 0 || !juce::CharacterFunctions::isLetter (address[0]))
        return false;

    return address.substring (0, colon).containsOnly (
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-");
}
} // namespace

// Cancels the stream it watches once the deadline has passed. Cancelling is the framework's way to stop a
// blocking connect or read from another thread; the stream is swapped and cancelled under one lock, so it
// is never cancelled after its owner has let go of it.
class BoundedHttpRequest::Watchdog final
{
public:
    explicit Watchdog (int deadlineMs)
        : deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMs))
        , thread ([this] { run(); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        wake.notify_all();
        thread.join();
    }

    // Watches the stream (nullptr: none). A stream handed over after the deadline is cancelled at once.
    void watch (juce::WebInputStream* stream)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        watched = stream;

        if (fired && watched != nullptr)
            watched->cancel();
    }

    bool hasFired()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return fired;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (!wake.wait_until (lock, deadline, [this] { return done; }))
        {
            fired = true;

            if (watched != nullptr)
                watched->cancel();
        }
    }

    const std::chrono::steady_clock::time_point deadline;
    std::mutex mutex;
    std::condition_variable wake;
    juce::WebInputStream* watched = nullptr;
    bool done = false;
    bool fired = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Watchdog)
};

std::optional<juce::MemoryBlock> BoundedHttpRequest::get (const juce::String& address, const Options& options)
{
    Watchdog watchdog (options.deadlineMs);
    auto current = address;

    for (int redirects = 0;; ++redirects)
    {
        juce::WebInputStream stream (juce::URL (current), false);
        stream.withConnectionTimeout (options.connectionTimeoutMs).withNumRedirectsToFollow (0);
        watchdog.watch (&stream);

        // Let go of the stream before it is destroyed, and before it is asked whether it failed: the
        // watchdog's cancel is then over.
        auto finish = [&watchdog, &stream] (bool succeeded) -> bool
        {
            watchdog.watch (nullptr);
            return succeeded && !watchdog.hasFired() && !stream.isError();
        };

        if (!stream.connect (nullptr))
        {
            finish (false);
            return std::nullopt;
        }

        if (isRedirectStatus (stream.getStatusCode()))
        {
            const auto location = stream.getResponseHeaders()["Location"].trim();

            if (!finish (true) || location.isEmpty() || redirects >= options.maximumRedirects)
                return std::nullopt;

            current = resolveRedirect (current, location);

            if (!isAllowedRedirect (current))
                return std::nullopt;

            continue;
        }

        juce::MemoryBlock body;

        if (options.readBody)
        {
            if (stream.getTotalLength() > (juce::int64) options.maximumBodyBytes)
            {
                finish (false);
                return std::nullopt;
            }

            juce::HeapBlock<char> chunk (readChunkBytes);

            for (;;)
            {
                const auto numRead = stream.read (chunk, readChunkBytes);

                if (numRead <= 0)
                    break;

                if (body.getSize() + (size_t) numRead > options.maximumBodyBytes)
                {
                    finish (false);
                    return std::nullopt;
                }

                body.append (chunk, (size_t) numRead);
            }
        }

        if (!finish (true))
            return std::nullopt;

        return body;
    }
}

juce::String BoundedHttpRequest::resolveRedirect (const juce::String& base, const juce::String& location)
{
    if (hasScheme (location))
        return location;

    const auto schemeEnd = base.indexOf ("://");

    if (schemeEnd < 0)
        return location;

    if (location.startsWith ("//"))
        return base.substring (0, schemeEnd + 1) + location;

    const auto authorityStart = schemeEnd + 3;
    auto pathStart = base.indexOfAnyOf ("/?#", authorityStart);
    pathStart = pathStart < 0 ? base.length() : pathStart;
    const auto origin = base.substring (0, pathStart);

    if (location.startsWithChar ('/'))
        return origin + location;

    // Relative to the folder of the path that answered.
    auto path = base.substring (pathStart)
                    .upToFirstOccurrenceOf ("?", false, false)
                    .upToFirstOccurrenceOf ("#", false, false);
    path = path.substring (0, path.lastIndexOfChar ('/') + 1);
    return origin + (path.isEmpty() ? juce::String ("/") : path) + location;
}

bool BoundedHttpRequest::isAllowedRedirect (const juce::String& address)
{
    return address.startsWithIgnoreCase ("https://") && address.length() > 8 &&
           !juce::String ("/?#").containsChar (address[8]);
}
