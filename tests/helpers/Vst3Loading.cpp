/*
 * Wraps the framework's VST3 format object, made afresh for each call, to scan a bundle, create an
 * instance and look up its parameters by name.
 */
#include "Vst3Loading.h"

namespace vst3loading
{
juce::OwnedArray<juce::PluginDescription> findPlugins (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description,
                                                        double sampleRate, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription (description, sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // The name must match exactly, and the first match wins. The instance owns the returned
    // parameter.
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
} // namespace vst3loading
