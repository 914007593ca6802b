/*
 * Asks the server for announcements at most once per 24 hours, turns the answer into records, and
 * reports what happened to them. A fetch passes the address check, then the wait, then the
 * request; the body is repaired to valid UTF-8 and scanned, and the result replaces the
 * processor's list. Reports share the address check but not the wait. Requests run on the calling
 * thread, which blocks until they end or reach their deadline.
 */
#include "AnnouncementClient.h"

#include "AnnouncementSettings.h"
#include "BoundedHttpRequest.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/Utf8.h"

#include <string>

namespace
{
constexpr auto listPath = "/api/announcements";
constexpr auto reportPath = "/api/announcements/track";
constexpr auto licenseType = "paid";
constexpr double waitHours = 24.0;

// The connection time-outs are the framework's; each deadline ends the whole request, redirects included.
BoundedHttpRequest::Options listOptions()
{
    BoundedHttpRequest::Options options;
    options.connectionTimeoutMs = 2000;
    options.deadlineMs = 5000;
    // A larger body makes the whole request fail; it is never cut to fit.
    options.maximumBodyBytes = 1 << 20;
    return options;
}

BoundedHttpRequest::Options reportOptions()
{
    BoundedHttpRequest::Options options;
    options.connectionTimeoutMs = 1000;
    options.deadlineMs = 3000;
    options.readBody = false;
    return options;
}

juce::String escaped (const juce::String& text)
{
    // Percent-encodes characters such as "&" and "=", so a value cannot end its own parameter:
    // "a&b" becomes "a%26b".
    return juce::URL::addEscapeChars (text, false);
}

bool isLoopbackHost (const juce::String& host)
{
    if (host.equalsIgnoreCase ("localhost") || host == "[::1]")
        return true;

    const auto parts = juce::StringArray::fromTokens (host, ".", {});

    // The first part must be exactly 127 and there must be four, so a longer host name that merely
    // begins like a loopback address is refused.
    if (parts.size() != 4 || parts[0] != "127")
        return false;

    // Tokens can be empty where two dots meet, so that is tested too. The length test comes before
    // the conversion and keeps the number small enough for an int.
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || !part.containsOnly ("0123456789") ||
            part.getIntValue() > 255)
            return false;

    return true;
}

Announcement readRecord (const juce::String& recordText)
{
    using orvante::extractJsonString;
    return { extractJsonString (recordText, "id"),       extractJsonString (recordText, "type"),
             extractJsonString (recordText, "title"),    extractJsonString (recordText, "message"),
             extractJsonString (recordText, "linkText"), extractJsonString (recordText, "linkUrl") };
}
} // namespace

namespace orvante
{
juce::String extractJsonString (const juce::String& recordText, const juce::String& key)
{
    const auto pattern = "\"" + key + "\":\"";
    const auto match = recordText.indexOf (pattern);

    if (match < 0)
        return {};

    // The 4 counts the two quotes around the key, the colon and the value's opening quote. In
    // {"id":"a1"} the match is at 1, so the value starts at 1 + 2 + 4 = 7 and ends before the
    // quote at 9.
    const auto start = match + key.length() + 4;
    const auto end = recordText.indexOfChar (start, '"');

    if (end < 0)
        return {};

    return recordText.substring (start, end);
}

std::optional<juce::String> requestAnnouncementList (const juce::String& address)
{
    const auto body = BoundedHttpRequest::get (address, listOptions());

    // A failed request gives nullopt, while an empty body that arrived gives an empty string.
    if (!body)
        return std::nullopt;

    return bodyText (body->getData(), body->getSize());
}

juce::String bodyText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    // The size is tested first, so a body shorter than three bytes is not read past its end.
    size_t i = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? 3 : 0;
    std::string text;
    text.reserve (size);

    while (i < size)
    {
        const auto length = utf8SequenceLength (bytes + i, size - i);

        if (length == 0)
        {
            // Writes U+FFFD in UTF-8 and steps over one byte only, so a valid sequence starting at
            // the very next byte is still found. Three bytes replace one, so the text can grow to
            // three times the body, still well within an int at the 1 MiB limit.
            text += "\xef\xbf\xbd";
            ++i;
            continue;
        }

        text.append (reinterpret_cast<const char*> (bytes + i), length);
        i += length;
    }

    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

bool isAllowedServerAddress (const juce::String& serverUrl)
{
    if (serverUrl.startsWithIgnoreCase ("https://"))
        return true;

    if (!serverUrl.startsWithIgnoreCase ("http://"))
        return false;

    // Scheme and host (and port) only: no user part that could hide the real host.
    const auto authority = serverUrl.substring (7).upToFirstOccurrenceOf ("/", false, false);

    if (authority.containsAnyOf ("@?#"))
        return false;

    auto host = authority;
    const auto portColon = authority.lastIndexOfChar (':');

    // Colons inside the brackets belong to an IPv6 host, so only one after the last "]" starts a
    // port. In "[::1]:8080" the colon at 5 follows the bracket at 4; in "[::1]" the last colon is
    // at 2 and the host stays whole. Without brackets the index is -1 and any colon qualifies.
    if (portColon >= 0 && portColon > authority.lastIndexOfChar (']'))
    {
        const auto port = authority.substring (portColon + 1);

        if (port.isEmpty() || !port.containsOnly ("0123456789") || port.length() > 5)
            return false;

        host = authority.substring (0, portColon);
    }

    return isLoopbackHost (host);
}

// Searched as UTF-8 bytes: every delimiter is ASCII, and no byte of a multi-byte sequence is, so the
// records come out as a search by characters would find them, in linear time on a long body.
std::optional<std::vector<Announcement>> scanAnnouncementList (const juce::String& body)
{
    if (!body.contains ("\"announcements\""))
        return std::nullopt;

    std::vector<Announcement> list;
    const auto text = body.toStdString();
    const auto listStart = text.find ('[');
    const auto listEnd = text.rfind (']');

    // The key was there but no usable brackets: an empty list, which replaces the stored one,
    // unlike the nullopt above.
    if (listStart == std::string::npos || listEnd == std::string::npos || listEnd <= listStart)
        return list;

    for (auto p = listStart + 1;;)
    {
        const auto recordStart = text.find ('{', p);

        if (recordStart == std::string::npos || recordStart >= listEnd)
            return list;

        // A record ends at the first closing brace, so records are taken to be flat, with no
        // nested objects.
        const auto recordEnd = text.find ('}', recordStart);

        if (recordEnd == std::string::npos || recordEnd >= listEnd)
            return list;

        auto record = readRecord (juce::String::fromUTF8 (text.data() + recordStart,
                                                          static_cast<int> (recordEnd + 1 - recordStart)));

        // The id is what a report names, so a record without one is dropped.
        if (record.id.isNotEmpty())
            list.push_back (std::move (record));

        p = recordEnd + 1;
    }
}
} // namespace orvante

void OrvanteAudioProcessor::fetchAnnouncements()
{
    // The overload takes the time and the request as arguments, so the wait and the scan work with
    // any clock value and any source of text.
    fetchAnnouncements (juce::Time::currentTimeMillis(), orvante::requestAnnouncementList);
}

void OrvanteAudioProcessor::fetchAnnouncements (std::int64_t nowMs,
                                                const orvante::AnnouncementListRequest& request)
{
    const auto serverUrl = orvante::announcementServerUrl();

    // No server, or one that may not be asked: no request, as if none were set.
    if (serverUrl.isEmpty() || !orvante::isAllowedServerAddress (serverUrl))
        return;

    // Zero stands for no attempt yet. A difference of 86,400,000 ms gives exactly 24.0 hours and
    // lets the request through; a clock set back gives a negative value and keeps waiting.
    if (lastAnnouncementFetchMs != 0)
    {
        const auto elapsedHours = static_cast<double> (nowMs - lastAnnouncementFetchMs) * 0.001 / 3600.0;

        if (elapsedHours < waitHours)
            return;
    }

    // Set before the request, so a failed attempt waits its 24 hours too.
    lastAnnouncementFetchMs = nowMs;

    const auto address = serverUrl + listPath + "?plugin_name=" + getName() +
                         "&device_fingerprint=" + escaped (orvante::deviceFingerprint (getName())) +
                         "&license_type=" + licenseType;
    const auto body = request (address);

    // With no body the announcements already held stay as they are.
    if (!body)
        return;

    if (auto list = orvante::scanAnnouncementList (*body))
        announcements = std::move (*list);
}

void OrvanteAudioProcessor::trackAnnouncement (const juce::String& announcementId, const juce::String& action)
{
    const auto serverUrl = orvante::announcementServerUrl();

    // The same check as for the list, since this address carries the device fingerprint as well.
    if (serverUrl.isEmpty() || !orvante::isAllowedServerAddress (serverUrl))
        return;

    const auto address = serverUrl + reportPath + "?announcement_id=" + escaped (announcementId) +
                         "&action=" + escaped (action) +
                         "&device_fingerprint=" + escaped (orvante::deviceFingerprint (getName())) +
                         "&plugin_name=" + getName() + "&license_type=" + licenseType;

    // The answer is never read: the stream is dropped as soon as it exists.
    BoundedHttpRequest::get (address, reportOptions());
}
