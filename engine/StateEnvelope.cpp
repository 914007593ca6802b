#include "StateEnvelope.h"

#include <algorithm>

namespace
{
// The length field's text bytes that are present, or nothing when the data holds no envelope.
std::optional<size_t> textLength (const void* data, size_t size)
{
    if (data == nullptr || size <= StateEnvelope::headerSize)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != StateEnvelope::magic)
        return std::nullopt;

    const auto declared = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (declared <= 0)
        return std::nullopt;

    return std::min (static_cast<size_t> (declared), size - StateEnvelope::headerSize);
}
} // namespace

std::optional<juce::String> StateEnvelope::readText (const void* data, size_t size)
{
    const auto length = textLength (data, size);

    if (!length)
        return std::nullopt;

    return juce::String::fromUTF8 (static_cast<const char*> (data) + headerSize, static_cast<int> (*length));
}

size_t StateEnvelope::sizeOf (const void* data, size_t size)
{
    const auto length = textLength (data, size);
    return length ? std::min (size, headerSize + *length + 1) : 0;
}
