#include "PluginHost.h"

#include "FactoryReport.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace
{
const juce::Identifier hostStateTag { "VST3PluginState" };
const juce::Identifier componentStateTag { "IComponent" };

// The framework's VST3 hosting keeps the component's state as base64 text inside an XML wrapper of its own.
std::unique_ptr<juce::XmlElement> hostStateXml (const juce::MemoryBlock& hostState)
{
    auto xml =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    return xml != nullptr && xml->hasTagName (hostStateTag) ? std::move (xml) : nullptr;
}

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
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
    if (explicitPath.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (explicitPath);

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORVANTE_VST3", {});

    if (fromEnvironment.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);

    return juce::File (ORVANTE_HOST_DEFAULT_BUNDLE);
}

juce::Result PluginHost::load (const juce::File& bundle, double sampleRate, int blockSize)
{
    const auto path = bundle.getFullPathName();

    if (!bundle.exists())
        return juce::Result::fail ("cannot load the plug-in: " + path + " does not exist");

#if JUCE_WINDOWS
    // On Windows the framework's hosting opens the library inside the bundle, not the bundle folder.
    const auto hosted = bundle.isDirectory() ? FactoryReport::libraryOf (bundle) : bundle;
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
    return parameter != nullptr ? range.fromNormalised (parameter->getValue()) : 0.0f;
}

juce::MemoryBlock PluginHost::componentState() const
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);

    juce::MemoryBlock state;

    if (auto xml = hostStateXml (hostState))
        if (auto* component = xml->getChildByName (componentStateTag))
            state.fromBase64Encoding (component->getAllSubText());

    return state;
}

void PluginHost::restoreComponentState (const juce::MemoryBlock& state)
{
    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentStateTag)->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}

juce::Result PluginHost::prepare (double sampleRate, int blockSize)
{
    release();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());

    if (!plugin->setBusesLayout (layout))
        return juce::Result::fail ("the plug-in refuses stereo in and stereo out");

    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);
    prepared = true;
    return juce::Result::ok();
}

int PluginHost::latencySamples() const
{
    auto* component = componentOf (*plugin);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;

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
    midi.clear();
    plugin->processBlock (buffer, midi);
}

void PluginHost::release()
{
    if (prepared && plugin != nullptr)
        plugin->releaseResources();

    prepared = false;
}
