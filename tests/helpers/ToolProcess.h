#pragma once

#include "TestProcess.h"

#include <juce_core/juce_core.h>

// Runs a command-line tool as a child process, to its end or to a deadline.
namespace toolprocess
{
struct Run
{
    int exitCode = -1;
    juce::String text;
};

// text is the tool's stdout or its stderr, as asked, without the lines that debug builds of the framework
// add (its version, its assertions). A tool that does not start, or does not end by the options' time-out
// (it is killed then), fails the test and gives exit code -1.
Run run (const juce::StringArray& command, bool wantStdErr = false, const testprocess::Options& options = {});

// The same with only a time-out of its own.
inline Run run (const juce::StringArray& command, bool wantStdErr, int timeoutMs)
{
    testprocess::Options options;
    options.timeoutMs = timeoutMs;
    return run (command, wantStdErr, options);
}
} // namespace toolprocess
