/*
 * Takes a hosted VST3 state apart and puts it together again. componentOf and withComponent both
 * open the outer envelope through hostStateXml, while pluginBlobOf and trailerOf cut the component
 * stream at the same offset, so the two parts joined give the stream back.
 */
#include "HostedComponentState.h"

#include "engine/StateEnvelope.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
const juce::Identifier hostStateTag { "VST3PluginState" };
const juce::Identifier componentTag { "IComponent" };

std::unique_ptr<juce::XmlElement> hostStateXml (const juce::MemoryBlock& hostState)
{
    const auto text = StateEnvelope::readText (hostState.getData(), hostState.getSize());

    if (!text)
        return nullptr;

    auto xml = juce::parseXML (*text);
    // Broken XML and a foreign root tag both end as null, so callers need a single test.
    return xml != nullptr && xml->hasTagName (hostStateTag) ? std::move (xml) : nullptr;
}
} // namespace

juce::MemoryBlock HostedComponentState::componentOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;

    if (const auto xml = hostStateXml (hostState))
        if (const auto* element = xml->getChildByName (componentTag))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

juce::MemoryBlock HostedComponentState::withComponent (const juce::MemoryBlock& hostState,
                                                       const juce::MemoryBlock& component)
{
    auto xml = hostStateXml (hostState);

    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (hostStateTag);

    auto* element = xml->getChildByName (componentTag);

    if (element == nullptr)
        element = xml->createNewChildElement (componentTag);

    // addTextElement appends, so without this the old and the new encoding would be read back as
    // one text.
    element->deleteAllTextElements();
    // MemoryBlock's own base64 form, which starts with the byte count and which fromBase64Encoding
    // expects.
    element->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

juce::MemoryBlock HostedComponentState::pluginBlobOf (const juce::MemoryBlock& component)
{
    return { component.getData(), StateEnvelope::sizeOf (component.getData(), component.getSize()) };
}

juce::MemoryBlock HostedComponentState::trailerOf (const juce::MemoryBlock& component)
{
    // With 500 bytes and an envelope of 420, the blob is bytes 0 to 419 and the trailer the other
    // 80.
    const auto start = StateEnvelope::sizeOf (component.getData(), component.getSize());
    return { static_cast<const char*> (component.getData()) + start, component.getSize() - start };
}
