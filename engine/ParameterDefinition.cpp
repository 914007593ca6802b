/*
 * Turns a parameter's constants into what a host works with: create() hands range() and the text
 * function to a new AudioParameterFloat, so values snap to stepDb and 4.04 reads "4.0 dB".
 */
#include "ParameterDefinition.h"

namespace orvante
{
namespace
{
juce::String decibelText (float value, int /*maximumStringLength*/)
{
    return juce::String (value, 1, false) + " dB";
}
} // namespace

juce::NormalisableRange<float> ParameterDefinition::range() const
{
    return { minimumDb, maximumDb, stepDb, 1.0f };
}

std::unique_ptr<juce::AudioParameterFloat> ParameterDefinition::create() const
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 0 }, name, range(), defaultDb,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (decibelText));
}
} // namespace orvante
