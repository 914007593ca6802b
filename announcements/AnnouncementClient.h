#pragma once

#include "Announcement.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvante
{
// The list request itself: the body of the answer to the address, or nothing when no stream came back.
using AnnouncementListRequest = std::function<std::optional<juce::String> (const juce::String& address)>;

// The list request over HTTP, as the plug-in sends it: bounded in time (a deadline a few seconds beyond
// the connection time-out) and in size (1 MiB of body), following redirects only to https addresses.
// Nothing when no stream came back or the transfer was cut short.
std::optional<juce::String> requestAnnouncementList (const juce::String& address);

// A response body as text: UTF-8 with a leading byte order mark dropped, and every byte that does not
// belong to a valid sequence (a NUL byte too) replaced by U+FFFD, so that no string function meets a
// sequence cut off by the end.
juce::String bodyText (const void* data, size_t size);

// Whether a server address may be asked at all: an https address, or an http address on the loopback
// interface (127.0.0.0/8, localhost, [::1]), where only a stand-in server can answer. Anything else would
// send the machine's identifier in the clear.
bool isAllowedServerAddress (const juce::String& serverUrl);

// The records of a list answer, in the order it lists them: nothing when the body lacks the quoted key
// "announcements" (the list then stays as it was); otherwise the usable records between the body's first
// "[" and its last "]", possibly none.
std::optional<std::vector<Announcement>> scanAnnouncementList (const juce::String& body);

// The string value of a key in one record of the announcement list, written exactly as "key":"value".
// First occurrence only, case exact, nothing trimmed or unescaped: the value ends at the next double
// quote. Empty when the key is missing or its value is not written that way.
juce::String extractJsonString (const juce::String& recordText, const juce::String& key);
} // namespace orvante
