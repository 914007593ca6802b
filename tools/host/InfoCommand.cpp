/*
 * Reports on a plug-in in two passes: first its factory, read straight from the library, then a
 * hosted instance that is asked for parameters, timing and bus layouts. run() picks the bundle and
 * writes each section as it is obtained, so a failure part way leaves the earlier sections
 * printed. Timing needs the host prepared at a given rate, so printTiming() pairs each prepare()
 * with a release().
 */
#include "InfoCommand.h"

#include "FactoryReport.h"
#include "PluginHost.h"

namespace
{
constexpr int blockSize = 512;

void printParameters (juce::AudioPluginInstance& instance, std::ostream& out)
{
    out << "parameters:\n";

    for (auto* parameter : instance.getParameters())
    {
        // Hosted parameters carry the plug-in's own ID; for any other kind the index stands in.
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto id =
            hosted != nullptr ? hosted->getParameterID() : juce::String (parameter->getParameterIndex());
        // Values are normalised, so 0 and 1 are the ends of the range and the plug-in's own text
        // supplies the units. 1024 is the longest text asked for.
        out << "  " << id << " \"" << parameter->getName (1024) << "\": " << parameter->getText (0.0f, 1024)
            << " to " << parameter->getText (1.0f, 1024) << ", default "
            << parameter->getText (parameter->getDefaultValue(), 1024) << "\n";
    }
}

juce::Result printTiming (PluginHost& host, std::ostream& out)
{
    // Latency may depend on the sample rate, so it is read after preparing at each one. The tail
    // is printed for the first rate only.
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        if (auto result = host.prepare (sampleRate, blockSize); result.failed())
            return result;

        out << "latency at " << juce::String (sampleRate, 0) << " Hz: " << host.latencySamples()
            << " samples\n";

        if (sampleRate == 44100.0)
            out << "tail: " << juce::String (host.instance().getTailLengthSeconds(), 4) << " s\n";

        host.release();
    }

    return juce::Result::ok();
}

void printBusLayouts (juce::AudioPluginInstance& instance, std::ostream& out)
{
    using Set = juce::AudioChannelSet;
    const Set sets[] = { Set::mono(),         Set::stereo(),        Set::createLCR(),
                         Set::quadraphonic(), Set::create5point1(), Set::create7point1() };

    juce::StringArray accepted;

    // Tries the 36 pairs of the six sets, each as one input bus and one output bus, so a layout
    // with a side-chain is not tried.
    for (const auto& inputSet : sets)
    {
        for (const auto& outputSet : sets)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (inputSet);
            layout.outputBuses.add (outputSet);

            if (instance.checkBusesLayoutSupported (layout))
                accepted.add (inputSet.getDescription() + " in, " + outputSet.getDescription() + " out");
        }
    }

    auto busName = [&instance] (bool isInput)
    {
        // A plug-in without a bus on that side gives a null pointer, shown as "none".
        const auto* bus = instance.getBus (isInput, 0);
        return bus != nullptr ? "\"" + bus->getName() + "\"" : juce::String ("none");
    };

    out << "buses: input " << busName (true) << ", output " << busName (false) << "\n";
    out << "accepted layouts (of mono to 7.1, in and out): "
        << (accepted.isEmpty() ? juce::String ("none") : accepted.joinIntoString ("; ")) << "\n";
}
} // namespace

juce::Result InfoCommand::run (const CommandLine& options, std::ostream& out)
{
    const auto bundle =
        PluginHost::chooseBundle (options.files.isEmpty() ? options.pluginPath : options.files[0]);

    if (!bundle.exists())
        return juce::Result::fail ("cannot load the plug-in: " + bundle.getFullPathName() +
                                   " does not exist");

    out << "bundle: " << bundle.getFullPathName() << "\n";

    // The factory is read before the framework's hosting opens the same library.
    if (auto result = FactoryReport::print (bundle, out); result.failed())
        return result;

    PluginHost host;

    if (auto result = host.load (bundle, 44100.0, blockSize); result.failed())
        return result;

    printParameters (host.instance(), out);

    // Follows the parameters because it prepares the host anew; by the time the layouts are asked
    // for, the host has been released.
    if (auto result = printTiming (host, out); result.failed())
        return result;

    printBusLayouts (host.instance(), out);
    return juce::Result::ok();
}
