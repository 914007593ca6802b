/*
 * Builds state blobs byte by byte, so that a test can also make ones whose length field
 * contradicts their text, and reads the fields of a blob back.
 */
#include "StateBlobs.h"

#include "engine/StateEnvelope.h"

namespace stateblobs
{
juce::MemoryBlock envelopeWithLength (const juce::String& xmlText, std::uint32_t length)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // Written little-endian, as lengthField() reads it. The final zero byte is not counted by
    // envelope(): "<a/>" gives length 4 in a blob of 13 bytes.
    out.writeInt (static_cast<int> (length));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock envelope (const juce::String& xmlText)
{
    return envelopeWithLength (xmlText, static_cast<std::uint32_t> (xmlText.getNumBytesAsUTF8()));
}

std::uint32_t lengthField (const juce::MemoryBlock& blob)
{
    if (blob.getSize() < 8)
        return 0;

    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);
}

juce::String text (const juce::MemoryBlock& blob)
{
    return StateEnvelope::readText (blob.getData(), blob.getSize()).value_or (juce::String());
}

juce::String withDeclaration (const juce::String& rootElement)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + rootElement;
}
} // namespace stateblobs
