#pragma once

#include "CommandLine.h"

#include <ostream>

// Prints what a host learns of the plug-in: its factory, parameters, latency, tail and bus layouts.
class InfoCommand final
{
public:
    static juce::Result run (const CommandLine& options, std::ostream& out);

private:
    InfoCommand() = delete;
};
