#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built VST3 bundle through the framework's VST3 hosting, as a host does.
namespace hostedplugin
{
// The bundle under test: ORVANTE_VST3 from the environment (the test runner sets it to this build's bundle).
juce::File bundle();

juce::PluginDescription describe();

std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize);

// Switches the instance on, as a host does, and runs the message loop until the latency that the plug-in
// reports has reached the host (the 5 ms look-ahead at this rate). False when it never did.
bool prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);
} // namespace hostedplugin
