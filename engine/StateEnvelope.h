#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// The framework's binary envelope around a saved state's XML: the bytes "VC2!", the text's length as a
// little-endian 32-bit number, the UTF-8 text, one zero byte. This is the one reader of it: the plug-in's
// restore, the host tool and the tests all go through here, so they refuse the same states.
class StateEnvelope final
{
public:
    // Whether the data starts with an envelope whose text an XML reader can be given: more than 8 bytes,
    // the magic number, a length field that is more than 0 and no more than the data holds, and a text that
    // passes orvante::checkStateText. A failure says why.
    static juce::Result check (const void* data, size_t size);

    // The XML text of the envelope, as long as its length field says; nothing when check fails.
    static std::optional<juce::String> readText (const void* data, size_t size);

    // Bytes that the envelope at the start of the data takes up, its closing zero byte included when the data
    // holds it; 0 when the data does not start with one. Whatever follows (a host wrapper's trailer) starts
    // there.
    static size_t sizeOf (const void* data, size_t size);

    static constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    static constexpr size_t headerSize = 8;

private:
    StateEnvelope() = delete;
};
