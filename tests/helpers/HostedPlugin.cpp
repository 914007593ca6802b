#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace hostedplugin
{
juce::File bundle()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("ORVANTE_VST3", {});
    EXPECT_TRUE (path.isNotEmpty()) << "ORVANTE_VST3 names no bundle";
    return juce::File (path);
}

juce::PluginDescription describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());

    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle().getFullPathName();
        return {};
    }

    EXPECT_EQ (found.size(), 1);
    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
} // namespace hostedplugin
