/*
 * Finds, creates and starts the plug-in for a test, recording problems as test failures that do
 * not stop the caller, so a failed step still returns an empty or null result.
 */
#include "HostedPlugin.h"

#include "Vst3Loading.h"
#include "Waiting.h"
#include "tools/hosting/Vst3Bundle.h"

#include <gtest/gtest.h>

namespace hostedplugin
{
juce::File bundle()
{
    const auto path = juce::SystemStats::getEnvironmentVariable (Vst3Bundle::environmentVariable, {});
    EXPECT_TRUE (path.isNotEmpty()) << Vst3Bundle::environmentVariable << " names no bundle";
    return juce::File (path);
}

juce::PluginDescription describe()
{
    const auto found = vst3loading::findPlugins (bundle());

    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle().getFullPathName();
        return {};
    }

    EXPECT_EQ (found.size(), 1);
    // Copies the description, because the list that owns it ends with this function.
    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = vst3loading::instantiate (describe(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

bool prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    instance.prepareToPlay (sampleRate, blockSize);
    // Cuts off the fraction: 44100 Hz gives 220 samples from 220.5, and 48000 Hz gives 240.
    const auto lookAhead = static_cast<int> (sampleRate * 5.0 / 1000.0);
    return waiting::dispatchUntil ([&] { return instance.getLatencySamples() == lookAhead; });
}
} // namespace hostedplugin
