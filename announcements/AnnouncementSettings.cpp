/*
 * Supplies the server address and the machine identifier for announcement requests. Environment
 * variables come before build options, and for the identifier a hash of the device ID comes last.
 */
#include "AnnouncementSettings.h"

#include "OrvanteBuildSettings.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>

namespace orvante
{
namespace
{
// A variable that is set wins over the build option, even when it is empty.
juce::String environmentOr (const char* name, const juce::String& fallback)
{
    if (const auto* value = std::getenv (name))
        return juce::String::fromUTF8 (value);

    return fallback;
}
} // namespace

juce::String announcementServerUrl()
{
    return environmentOr ("ORVANTE_ANNOUNCEMENT_SERVER_URL",
                          juce::String::fromUTF8 (buildsettings::announcementServerUrl));
}

juce::String deviceFingerprint (const juce::String& productName)
{
    // Not done through environmentOr: an empty variable must stay empty here, while an empty build
    // option falls through to the hash.
    if (const auto* value = std::getenv ("ORVANTE_DEVICE_FINGERPRINT"))
        return juce::String::fromUTF8 (value);

    const auto built = juce::String::fromUTF8 (buildsettings::deviceFingerprint);
    return built.isNotEmpty() ? built : machineFingerprint (productName);
}

juce::String machineFingerprint (const juce::String& productName)
{
    const auto deviceId = juce::SystemStats::getUniqueDeviceID();

    // Hashing without an ID would give every such machine the same fingerprint for a product.
    if (deviceId.isEmpty())
        return {};

    return juce::SHA256 ((deviceId + productName).toUTF8()).toHexString();
}
} // namespace orvante
