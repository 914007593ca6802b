#include "StateBlob.h"

#include "engine/StateEnvelope.h"

namespace
{
const juce::Identifier referenceDbAttribute { "referenceDb" };
} // namespace

StateBlob::StateBlob (std::unique_ptr<juce::XmlElement> xml, juce::MemoryBlock trailerData)
    : root (std::move (xml))
    , trailer (std::move (trailerData))
{
}

std::optional<StateBlob> StateBlob::parse (const juce::MemoryBlock& data)
{
    const auto text = StateEnvelope::readText (data.getData(), data.getSize());

    if (!text)
        return std::nullopt;

    auto xml = juce::parseXML (*text);

    if (xml == nullptr)
        return std::nullopt;

    const auto envelopeSize = StateEnvelope::sizeOf (data.getData(), data.getSize());
    return StateBlob (std::move (xml),
                      juce::MemoryBlock (static_cast<const char*> (data.getData()) + envelopeSize,
                                         data.getSize() - envelopeSize));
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
