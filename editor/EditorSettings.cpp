#include "EditorSettings.h"

#include "OrvanteBuildSettings.h"

#include <cstdlib>

namespace orvante
{
juce::String makerWebsiteUrl()
{
    // A variable that is set wins over the build option, even when it is empty.
    if (const auto* value = std::getenv ("ORVANTE_MAKER_WEBSITE_URL"))
        return juce::String::fromUTF8 (value);

    return juce::String::fromUTF8 (buildsettings::makerWebsiteUrl);
}
} // namespace orvante
