#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// The framework's binary envelope around a saved state's XML: the bytes "VC2!", the text's length as a
// little-endian 32-bit number, the UTF-8 text, one zero byte. This is the one reader of it: the plug-in's
// restore, the host tool and the tests all go through here.
class StateEnvelope final
{
public:
    // The XML text of an envelope at the start of the data: as long as the length field says, or up to the
    // end of the data when that is shorter. Nothing when the data holds 8 bytes or less, the magic number is
    // wrong, or the length field, read as a signed number, is 0 or less.
    static std::optional<juce::String> readText (const void* data, size_t size);

    // Bytes that the envelope at the start of the data takes up, its closing zero byte included; 0 when the
    // data does not start with one. Whatever follows (a host wrapper's trailer) starts there.
    static size_t sizeOf (const void* data, size_t size);

    static constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    static constexpr size_t headerSize = 8;

private:
    StateEnvelope() = delete;
};
