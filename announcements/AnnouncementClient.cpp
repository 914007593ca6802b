#include "AnnouncementClient.h"

#include "AnnouncementSettings.h"
#include "engine/OrvanteAudioProcessor.h"

#include <string>

namespace
{
constexpr auto listPath = "/api/announcements";
constexpr auto reportPath = "/api/announcements/track";
constexpr auto licenseType = "paid";
constexpr int listTimeoutMs = 2000;
constexpr int reportTimeoutMs = 1000;
constexpr double waitHours = 24.0;

juce::String escaped (const juce::String& text)
{
    return juce::URL::addEscapeChars (text, false);
}

std::unique_ptr<juce::InputStream> openStream (const juce::String& address, int timeoutMs)
{
    return juce::URL (address).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
            .withConnectionTimeoutMs (timeoutMs));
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

    const auto start = match + key.length() + 4;
    const auto end = recordText.indexOfChar (start, '"');

    if (end < 0)
        return {};

    return recordText.substring (start, end);
}

std::optional<juce::String> requestAnnouncementList (const juce::String& address)
{
    const auto stream = openStream (address, listTimeoutMs);

    if (stream == nullptr)
        return std::nullopt;

    return stream->readEntireStreamAsString();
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

    if (listStart == std::string::npos || listEnd == std::string::npos || listEnd <= listStart)
        return list;

    for (auto p = listStart + 1;;)
    {
        const auto recordStart = text.find ('{', p);

        if (recordStart == std::string::npos || recordStart >= listEnd)
            return list;

        const auto recordEnd = text.find ('}', recordStart);

        if (recordEnd == std::string::npos || recordEnd >= listEnd)
            return list;

        auto record = readRecord (juce::String::fromUTF8 (text.data() + recordStart,
                                                          static_cast<int> (recordEnd + 1 - recordStart)));

        if (record.id.isNotEmpty())
            list.push_back (std::move (record));

        p = recordEnd + 1;
    }
}
} // namespace orvante

void OrvanteAudioProcessor::fetchAnnouncements()
{
    fetchAnnouncements (juce::Time::currentTimeMillis(), orvante::requestAnnouncementList);
}

void OrvanteAudioProcessor::fetchAnnouncements (std::int64_t nowMs,
                                                const orvante::AnnouncementListRequest& request)
{
    const auto serverUrl = orvante::announcementServerUrl();

    if (serverUrl.isEmpty())
        return;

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

    if (!body)
        return;

    if (auto list = orvante::scanAnnouncementList (*body))
        announcements = std::move (*list);
}

void OrvanteAudioProcessor::trackAnnouncement (const juce::String& announcementId, const juce::String& action)
{
    const auto serverUrl = orvante::announcementServerUrl();

    if (serverUrl.isEmpty())
        return;

    const auto address = serverUrl + reportPath + "?announcement_id=" + escaped (announcementId) +
                         "&action=" + escaped (action) +
                         "&device_fingerprint=" + escaped (orvante::deviceFingerprint (getName())) +
                         "&plugin_name=" + getName() + "&license_type=" + licenseType;

    // The answer is never read: the stream is dropped as soon as it exists.
    openStream (address, reportTimeoutMs);
}
