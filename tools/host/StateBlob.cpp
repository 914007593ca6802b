/*
 * Splits a saved state into an XML tree that can be edited and the bytes behind the envelope,
 * which are carried along uninterpreted. check and parse both go through read, so they accept the
 * same data. toMemoryBlock builds a new envelope around the tree and puts the old trailer behind
 * it.
 */
#include "StateBlob.h"

#include "engine/StateEnvelope.h"

namespace
{
const juce::Identifier referenceDbAttribute { "referenceDb" };
// The type of the plug-in's parameter tree, which its state takes as the root element's tag.
constexpr auto pluginRootTag = "PARAMETERS";
} // namespace

StateBlob::StateBlob (std::unique_ptr<juce::XmlElement> xml, juce::MemoryBlock trailerData)
    : root (std::move (xml))
    , trailer (std::move (trailerData))
{
}

juce::Result StateBlob::read (const juce::MemoryBlock& data, std::unique_ptr<juce::XmlElement>& xml)
{
    if (auto result = StateEnvelope::check (data.getData(), data.getSize()); result.failed())
        return result;

    // The text is dereferenced without a test because the envelope check has passed; keep this
    // order.
    xml = juce::parseXML (*StateEnvelope::readText (data.getData(), data.getSize()));

    if (xml == nullptr)
        return juce::Result::fail ("its text is not XML");

    if (!xml->getTagName().equalsIgnoreCase (pluginRootTag))
        return juce::Result::fail ("it is the state of something else (its root element is <" +
                                   xml->getTagName() + ">, not <" + pluginRootTag + ">)");

    return juce::Result::ok();
}

juce::Result StateBlob::check (const juce::MemoryBlock& data)
{
    std::unique_ptr<juce::XmlElement> xml;
    return read (data, xml);
}

std::optional<StateBlob> StateBlob::parse (const juce::MemoryBlock& data)
{
    std::unique_ptr<juce::XmlElement> xml;

    if (read (data, xml).failed())
        return std::nullopt;

    // If 300 bytes hold an envelope of 220, the trailer is the last 80; it is empty when the
    // envelope fills the data.
    const auto envelopeSize = StateEnvelope::sizeOf (data.getData(), data.getSize());
    return StateBlob (std::move (xml),
                      juce::MemoryBlock (static_cast<const char*> (data.getData()) + envelopeSize,
                                         data.getSize() - envelopeSize));
}

std::optional<float> StateBlob::referenceDb() const
{
    // Tested first because getDoubleAttribute gives 0 for a missing attribute, which would look
    // like a stored 0 dB.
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
    // This overwrites data from its start, so the trailer can only be appended afterwards.
    juce::AudioProcessor::copyXmlToBinary (*root, data);
    data.append (trailer.getData(), trailer.getSize());
    return data;
}
