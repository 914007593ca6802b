#include "SnapshotCommand.h"

#include "PluginHost.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
} // namespace

juce::Result SnapshotCommand::run (const CommandLine& options)
{
    PluginHost host;

    if (auto result = host.load (PluginHost::chooseBundle (options.pluginPath), sampleRate, blockSize);
        result.failed())
        return result;

    // The picture itself takes the editor from createEditorIfNeeded, options.afterMs of a test signal
    // through the processor, createComponentSnapshot and a PNGImageFormat writer.
    if (!host.instance().hasEditor())
        return juce::Result::fail (
            "the plug-in has no window (no editor), so there is nothing to take a snapshot of");

    return juce::Result::fail ("the plug-in reports a window, but this host cannot take its snapshot yet");
}
