/*
 * Takes a host's saved state apart and puts it together again, so a test can change the component
 * stream inside. Unreadable XML gives an empty block in both directions.
 */
#include "HostedState.h"

namespace hostedstate
{
namespace
{
// Reads the text length from bytes 4 to 7 and adds the 8 bytes before the text and one after it: a
// length of 100 gives 109. The result never exceeds the stream, and a stream under 9 bytes has no
// blob.
size_t pluginBlobSize (const juce::MemoryBlock& component)
{
    if (component.getSize() < 9)
        return 0;

    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    return std::min<size_t> (component.getSize(), 8 + static_cast<size_t> (length) + 1);
}
} // namespace

juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(),
                                                           static_cast<int> (hostState.getSize())))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    juce::MemoryBlock result;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(),
                                                           static_cast<int> (hostState.getSize())))
    {
        if (auto* element = xml->getChildByName ("IComponent"))
        {
            // Without this the new text would be appended to the old one.
            element->deleteAllTextElements();
            element->addTextElement (component.toBase64Encoding());
        }

        juce::AudioProcessor::copyXmlToBinary (*xml, result);
    }

    return result;
}

juce::MemoryBlock pluginBlob (const juce::MemoryBlock& component)
{
    return { component.getData(), pluginBlobSize (component) };
}

juce::MemoryBlock trailer (const juce::MemoryBlock& component)
{
    const auto start = pluginBlobSize (component);
    return { static_cast<const char*> (component.getData()) + start, component.getSize() - start };
}
} // namespace hostedstate
