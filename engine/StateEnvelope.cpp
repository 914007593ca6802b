/*
 * Takes a saved state's binary envelope apart without changing it. textLength validates the
 * header, and both check and sizeOf rest on it; check then has the text itself examined, and
 * readText converts the text only after check has passed. sizeOf looks at the header alone, so it
 * can give a size for an envelope that check refuses.
 */
#include "StateEnvelope.h"

#include "StateTextCheck.h"

#include <algorithm>

namespace
{
// The length of the text that the length field declares, when the data holds all of it.
juce::Result textLength (const void* data, size_t size, size_t& length)
{
    // From here on there are at least 9 bytes: both header reads stay in bounds, and size -
    // headerSize cannot wrap.
    if (data == nullptr || size <= StateEnvelope::headerSize)
        return juce::Result::fail ("it holds 8 bytes or less");

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != StateEnvelope::magic)
        return juce::Result::fail ("it does not start with the state's magic number");

    const auto declared = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (declared <= 0)
        return juce::Result::fail ("its length field is 0 or negative");

    // A state cut short has lost its end: better refused than restored from a part.
    if (static_cast<size_t> (declared) > size - StateEnvelope::headerSize)
        return juce::Result::fail ("its length field declares more text than it holds");

    length = static_cast<size_t> (declared);
    return juce::Result::ok();
}
} // namespace

juce::Result StateEnvelope::check (const void* data, size_t size)
{
    size_t length = 0;

    if (auto result = textLength (data, size, length); result.failed())
        return result;

    return orvante::checkStateText (static_cast<const char*> (data) + headerSize, length);
}

std::optional<juce::String> StateEnvelope::readText (const void* data, size_t size)
{
    if (check (data, size).failed())
        return std::nullopt;

    const auto length =
        static_cast<int> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
    return juce::String::fromUTF8 (static_cast<const char*> (data) + headerSize, length);
}

size_t StateEnvelope::sizeOf (const void* data, size_t size)
{
    size_t length = 0;

    if (textLength (data, size, length).failed())
        return 0;

    // With a declared length of 100 this gives 8 + 100 + 1 = 109, or 108 when the data stops right
    // after the text, without the zero byte.
    return std::min (size, headerSize + length + 1);
}
