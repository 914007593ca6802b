#pragma once

#include "ParameterRange.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One instance of a VST3 plug-in, loaded and driven through the framework's VST3 hosting as a DAW drives it.
class PluginHost final
{
public:
    PluginHost() = default;
    ~PluginHost();

    // The bundle to load: the given path, else ORVANTE_VST3, else the bundle of this build.
    static juce::File chooseBundle (const juce::String& explicitPath);

    juce::Result load (const juce::File& bundle, double sampleRate, int blockSize);

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }

    juce::AudioProcessorParameter* findParameter (const ParameterRange& range) const;
    juce::Result setParameterDb (const ParameterRange& range, float db);
    float parameterDb (const ParameterRange& range) const;

    // The component's own state, as a DAW keeps it in a project.
    juce::MemoryBlock componentState() const;
    void restoreComponentState (const juce::MemoryBlock& state);

    // Stereo in and out, offline processing, then activation.
    juce::Result prepare (double sampleRate, int blockSize);
    // Asked of the activated processor itself, as a host does after switching it on.
    int latencySamples() const;
    void process (juce::AudioBuffer<float>& buffer);
    void release();

private:
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::MidiBuffer midi;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHost)
};
