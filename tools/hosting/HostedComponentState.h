#pragma once

#include <juce_core/juce_core.h>

// The state that the framework's VST3 hosting hands out for a plug-in wraps the component's own stream
// (base64 in an "IComponent" element of a "VST3PluginState" tree, itself in a binary XML envelope); that
// stream is the plug-in's blob followed by the plug-in's VST3 client's private trailer.
class HostedComponentState final
{
public:
    // The component's stream inside a host state; empty when the host state holds none.
    static juce::MemoryBlock componentOf (const juce::MemoryBlock& hostState);

    // The host state with its component stream replaced, everything else kept; from an empty (or foreign)
    // host state, a new one that holds only the component stream.
    static juce::MemoryBlock withComponent (const juce::MemoryBlock& hostState,
                                            const juce::MemoryBlock& component);

    // The plug-in's own blob at the start of a component stream, and the trailer after it.
    static juce::MemoryBlock pluginBlobOf (const juce::MemoryBlock& component);
    static juce::MemoryBlock trailerOf (const juce::MemoryBlock& component);

private:
    HostedComponentState() = delete;
};
