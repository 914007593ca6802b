#pragma once

#include <juce_core/juce_core.h>

namespace orvante
{
// The string value of a key in one record of the announcement list, written exactly as "key":"value".
// First occurrence only, case exact, nothing trimmed or unescaped: the value ends at the next double
// quote. Empty when the key is missing or its value is not written that way.
juce::String extractJsonString (const juce::String& recordText, const juce::String& key);
} // namespace orvante
