#include "StateBlob.h"

namespace
{
constexpr juce::uint32 envelopeMagic = 0x21324356;
constexpr size_t headerSize = 8;
const juce::Identifier referenceDbAttribute { "referenceDb" };
} // namespace

StateBlob::StateBlob (std::unique_ptr<juce::XmlElement> xml, juce::MemoryBlock trailerData)
    : root (std::move (xml))
    , trailer (std::move (trailerData))
{
}

std::optional<StateBlob> StateBlob::parse (const juce::MemoryBlock& data)
{
    const auto size = data.getSize();

    if (size <= headerSize)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data.getData());
    const auto magic = juce::ByteOrder::littleEndianInt (bytes);
    const auto length = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (magic != envelopeMagic || length == 0 || length > size - headerSize)
        return std::nullopt;

    auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + headerSize, static_cast<int> (length)));

    if (xml == nullptr)
        return std::nullopt;

    // The envelope ends with one zero byte after the text.
    const auto envelopeSize = std::min (size, headerSize + length + 1);
    return StateBlob (std::move (xml), juce::MemoryBlock (bytes + envelopeSize, size - envelopeSize));
}

std::optional<float> StateBlob::referenceDb() const
{
    if (!root->hasAttribute (referenceDbAttribute))
        return std::nullopt;

    return static_cast<float> (root->getDoubleAttribute (referenceDbAttribute));
}

void StateBlob::setReferenceDb (float db)
{
    // The plug-in's own text form for numbers, so an edited state reads like one it wrote.
    root->setAttribute (referenceDbAttribute, juce::var (static_cast<double> (db)).toString());
}

juce::MemoryBlock StateBlob::toMemoryBlock() const
{
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*root, data);
    data.append (trailer.getData(), trailer.getSize());
    return data;
}
