/*
 * Loads one VST3 plug-in and drives it through JUCE's hosting. load creates the instance that the
 * other calls work on, so it must succeed before them; state and parameters can then be set,
 * prepare activates the plug-in for stereo, process runs blocks through it in place, and release
 * deactivates it. Parameters are found by their VST3 ID and passed on as normalised values.
 * latencySamples goes past the hosting to the VST3 interfaces themselves.
 */
#include "PluginHost.h"

#include "tools/hosting/HostedComponentState.h"
#include "tools/hosting/Vst3Bundle.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace
{
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    // The hosting hands out the raw component through a visitor. component stays null when the
    // instance is not a VST3 client, and latencySamples then uses its fallback.
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}
} // namespace

PluginHost::~PluginHost()
{
    release();
}

juce::File PluginHost::chooseBundle (const juce::String& explicitPath)
{
    return Vst3Bundle::choose (explicitPath, juce::File (ORVANTE_HOST_DEFAULT_BUNDLE));
}

juce::Result PluginHost::load (const juce::File& bundle, double sampleRate, int blockSize)
{
    const auto path = bundle.getFullPathName();

    if (!bundle.exists())
        return juce::Result::fail ("cannot load the plug-in: " + path + " does not exist");

#if JUCE_WINDOWS
    // On Windows the framework's hosting opens the library inside the bundle, not the bundle folder.
    const auto hosted = bundle.isDirectory() ? Vst3Bundle::libraryOf (bundle) : bundle;
#else
    const auto& hosted = bundle;
#endif

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, hosted.getFullPathName());

    if (found.isEmpty())
        return juce::Result::fail ("cannot load the plug-in: " + path + " holds no VST3 plug-in that loads");

    juce::String error;
    plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

    if (plugin == nullptr)
        return juce::Result::fail ("cannot load the plug-in " + path + ": " +
                                   (error.isNotEmpty() ? error : juce::String ("no instance was created")));

    return juce::Result::ok();
}

juce::AudioProcessorParameter* PluginHost::findParameter (const ParameterRange& range) const
{
    for (auto* parameter : plugin->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == range.vst3Id)
                return parameter;

    return nullptr;
}

// Goes through ParameterRange's linear mapping: in a range from -20 to 0 dB, -5 dB is sent as
// 0.75.
juce::Result PluginHost::setParameterDb (const ParameterRange& range, float db)
{
    auto* parameter = findParameter (range);

    if (parameter == nullptr)
        return juce::Result::fail (juce::String ("the plug-in has no parameter \"") + range.name +
                                   "\" (VST3 ID " + range.vst3Id + ")");

    // The hosting queues the change and hands it to the processor with the next block.
    parameter->setValueNotifyingHost (range.toNormalised (db));
    return juce::Result::ok();
}

float PluginHost::parameterDb (const ParameterRange& range) const
{
    auto* parameter = findParameter (range);
    // 0.0 also stands for a parameter that was not found, so the result alone cannot tell the two
    // apart.
    return parameter != nullptr ? range.fromNormalised (parameter->getValue()) : 0.0f;
}

juce::MemoryBlock PluginHost::componentState() const
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    return HostedComponentState::componentOf (hostState);
}

void PluginHost::restoreComponentState (const juce::MemoryBlock& state)
{
    const auto hostState = HostedComponentState::withComponent ({}, state);
    plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}

juce::Result PluginHost::prepare (double sampleRate, int blockSize)
{
    // Ends an earlier activation, so prepare can be called again with another rate or block size.
    release();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());

    if (!plugin->setBusesLayout (layout))
        return juce::Result::fail ("the plug-in refuses stereo in and stereo out");

    // Set ahead of prepareToPlay, so that the plug-in is already in offline mode when it is
    // activated.
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);
    prepared = true;
    return juce::Result::ok();
}

int PluginHost::latencySamples() const
{
    auto* component = componentOf (*plugin);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;

    // queryInterface adds a reference on success, which the release below gives back. If the
    // processor cannot be reached, the hosting's own figure is used.
    if (component == nullptr ||
        component->queryInterface (Steinberg::Vst::IAudioProcessor::iid,
                                   reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk ||
        processor == nullptr)
        return plugin->getLatencySamples();

    const auto latency = static_cast<int> (processor->getLatencySamples());
    processor->release();
    return latency;
}

void PluginHost::process (juce::AudioBuffer<float>& buffer)
{
    // The same MIDI buffer serves each block, and processBlock may leave the plug-in's events in
    // it; without the clear they would go back in with the next block.
    midi.clear();
    plugin->processBlock (buffer, midi);
}

// The prepared flag lets the destructor and prepare call this without knowing whether the plug-in
// is active.
void PluginHost::release()
{
    if (prepared && plugin != nullptr)
        plugin->releaseResources();

    prepared = false;
}
