#pragma once

#include <juce_core/juce_core.h>

// Runs a command-line tool as a child process, to its end.
namespace toolprocess
{
struct Run
{
    int exitCode = -1;
    juce::String text;
};

// text is the tool's stdout or its stderr, as asked, without the lines that debug builds of the framework
// add (its version, its assertions). A tool that does not start, or does not end within timeoutMs, fails
// the test and gives exit code -1.
Run run (const juce::StringArray& command, bool wantStdErr = false, int timeoutMs = 60000);
} // namespace toolprocess
