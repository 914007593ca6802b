#include "EditorSettings.h"

#include <cstdlib>

#ifndef ORVANTE_MAKER_WEBSITE_URL
#define ORVANTE_MAKER_WEBSITE_URL ""
#endif

namespace orvante
{
juce::String makerWebsiteUrl()
{
    if (const auto* value = std::getenv ("ORVANTE_MAKER_WEBSITE_URL"))
        return juce::String::fromUTF8 (value);

    return ORVANTE_MAKER_WEBSITE_URL;
}
} // namespace orvante
