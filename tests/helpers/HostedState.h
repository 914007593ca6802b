#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The state that JUCE's VST3 hosting hands out wraps the plug-in component's own stream (base64 in an
// "IComponent" element); that stream is the plug-in's blob followed by the VST3 client's private trailer.
namespace hostedstate
{
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState);

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component);

// The plug-in's own blob at the start of a component stream, and the trailer after it.
juce::MemoryBlock pluginBlob (const juce::MemoryBlock& component);
juce::MemoryBlock trailer (const juce::MemoryBlock& component);
} // namespace hostedstate
