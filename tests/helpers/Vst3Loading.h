#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The framework's VST3 hosting without test assertions, so that the benchmarks load the bundle the same way.
namespace vst3loading
{
juce::OwnedArray<juce::PluginDescription> findPlugins (const juce::File& bundle);

// Null, with the host's reason in error, when the bundle cannot be instantiated.
std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description,
                                                        double sampleRate, int blockSize,
                                                        juce::String& error);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);
} // namespace vst3loading
