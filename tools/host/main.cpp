#include "CommandLine.h"
#include "InfoCommand.h"
#include "RenderJob.h"
#include "SnapshotCommand.h"
#include "tools/hosting/X11Display.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <sstream>

namespace
{
constexpr int failedExitCode = 1;
constexpr int usageExitCode = 2;

int fail (const juce::Result& result, int exitCode)
{
    std::cerr << "orvante-host: " << result.getErrorMessage() << std::endl;
    return exitCode;
}

juce::Result runCommand (const CommandLine& commandLine, X11Display& display)
{
    // Output is printed only once the command has succeeded.
    std::ostringstream out;
    juce::Result result = juce::Result::ok();

    switch (commandLine.command)
    {
        case CommandLine::Command::help:
            out << CommandLine::usage();
            break;
        case CommandLine::Command::info:
            result = InfoCommand::run (commandLine, out);
            break;
        case CommandLine::Command::render:
            result = RenderJob (commandLine).run (out);
            break;
        case CommandLine::Command::snapshot:
            result = SnapshotCommand (commandLine, display).run (out);
            break;
    }

    if (result.wasOk())
        std::cout << out.str() << std::flush;

    return result;
}
} // namespace

int main (int argc, char** argv)
{
    // A file size limit is then reported by the failing write, like a full disk, instead of killing the tool
    // with its hidden output file left behind.
#ifdef SIGXFSZ
    std::signal (SIGXFSZ, SIG_IGN);
#endif

    juce::StringArray arguments;

    for (int index = 1; index < argc; ++index)
        arguments.add (juce::String::fromUTF8 (argv[index]));

    CommandLine commandLine;

    if (auto result = commandLine.parse (arguments); result.failed())
        return fail (result, usageExitCode);

    // Only the snapshot needs the display, and it must be ready before the framework starts.
    X11Display display;

    if (commandLine.command == CommandLine::Command::snapshot)
        if (auto result = display.open(); result.failed())
            return fail (result, failedExitCode);

    juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        if (auto result = runCommand (commandLine, display); result.failed())
            return fail (result, failedExitCode);
    }
    catch (const std::exception& error)
    {
        return fail (juce::Result::fail (error.what()), failedExitCode);
    }

    return 0;
}
