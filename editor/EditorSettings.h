#pragma once

#include <juce_core/juce_core.h>

namespace orvante
{
// The maker's web address (scheme and host, no trailing slash): the build option ORVANTE_MAKER_WEBSITE_URL,
// or the environment variable of the same name when it is set (even to an empty value). Empty: the logo
// opens nothing. Read afresh on every call.
juce::String makerWebsiteUrl();
} // namespace orvante
