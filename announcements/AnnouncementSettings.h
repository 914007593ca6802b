#pragma once

#include <juce_core/juce_core.h>

namespace orvante
{
// Base address of the announcement server (scheme, host and port, no trailing slash): the build option
// ORVANTE_ANNOUNCEMENT_SERVER_URL, or the environment variable of the same name when it is set.
// Empty means no server, and then no announcement request of any kind is made.
juce::String announcementServerUrl();

// Machine identifier sent with the announcement requests: the environment variable
// ORVANTE_DEVICE_FINGERPRINT when it is set (empty included), else the build option of the same name,
// else machineFingerprint. Read afresh on every call.
juce::String deviceFingerprint (const juce::String& productName);

// SHA-256, as 64 lower-case hex digits, of the framework's device ID followed by the product name, so the
// server can tell machines apart without ever seeing the ID itself. Empty when the ID is unavailable.
juce::String machineFingerprint (const juce::String& productName);
} // namespace orvante
