#pragma once

#include "helpers/ToolProcess.h"

// Running the built orvante-host.
namespace hosttool
{
using ToolRun = toolprocess::Run;

// Runs the built orvante-host; text is its stdout or its stderr, as asked. A run that has not ended within
// the time-out is killed and fails the test.
inline ToolRun runTool (const juce::StringArray& arguments, bool wantStdErr = false,
                        testprocess::Options options = {})
{
    juce::StringArray command { ORVANTE_HOST_TOOL };
    command.addArray (arguments);
    return toolprocess::run (command, wantStdErr, options);
}
} // namespace hosttool
