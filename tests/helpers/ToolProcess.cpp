/*
 * Turns the result of testprocess::run() into one filtered text and reports a time-out as a test
 * failure, in which case the text stays empty.
 */
#include "ToolProcess.h"

#include <gtest/gtest.h>

namespace toolprocess
{
Run run (const juce::StringArray& command, bool wantStdErr, const testprocess::Options& options)
{
    const auto child = testprocess::run (command, options);
    Run run;

    if (child.timedOut)
    {
        ADD_FAILURE() << "did not finish within " << options.timeoutMs
                      << " ms: " << command.joinIntoString (" ");
        return run;
    }

    juce::StringArray lines;

    // Splitting and rejoining also turns \r\n into \n, so expected texts need only \n.
    for (const auto& line : juce::StringArray::fromLines (wantStdErr ? child.err : child.out))
        if (!line.startsWith ("JUCE v") && !line.startsWith ("JUCE Assertion"))
            lines.add (line);

    run.text = lines.joinIntoString ("\n");
    run.exitCode = child.exitCode;
    return run;
}
} // namespace toolprocess
