#include "ToolProcess.h"

#include <gtest/gtest.h>

namespace toolprocess
{
Run run (const juce::StringArray& command, bool wantStdErr, int timeoutMs)
{
    juce::ChildProcess process;

    if (!process.start (command,
                        wantStdErr ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
    {
        ADD_FAILURE() << "cannot start " << command[0];
        return {};
    }

    Run run;
    run.text = process.readAllProcessOutput();

    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (run.text))
        if (!line.startsWith ("JUCE v") && !line.startsWith ("JUCE Assertion"))
            lines.add (line);

    run.text = lines.joinIntoString ("\n");

    if (!process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        ADD_FAILURE() << "did not finish: " << command.joinIntoString (" ");
        return run;
    }

    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}
} // namespace toolprocess
