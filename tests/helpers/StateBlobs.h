#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Hand-made state blobs in the framework's binary XML envelope: "VC2!", a 32-bit length, the text, a zero
// byte.
namespace stateblobs
{
juce::MemoryBlock envelope (const juce::String& xmlText);

// The same envelope with a length field of our choosing.
juce::MemoryBlock envelopeWithLength (const juce::String& xmlText, std::uint32_t lengthField);

// The XML text of an envelope (as long as its length field says), or an empty string if it is not one.
juce::String text (const juce::MemoryBlock& blob);

std::uint32_t lengthField (const juce::MemoryBlock& blob);

juce::String withDeclaration (const juce::String& rootElement);
} // namespace stateblobs
