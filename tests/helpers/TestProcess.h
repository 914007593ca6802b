#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// A child process for tests: its output is read against a deadline, and a child that is still running at
// the deadline is killed, so that a hang fails the test instead of stalling the run.
namespace testprocess
{
struct Run
{
    int exitCode = -1; // -1 when it did not exit by itself
    bool timedOut = false;
    juce::String out;
    juce::String err;
};

struct Options
{
    int timeoutMs = 60000;
    // RLIMIT_FSIZE for the child (0: none): files it writes cannot grow beyond this many bytes.
    juce::int64 fileSizeLimit = 0;
};

Run run (const juce::StringArray& command, const Options& options = {});

// A child that keeps running while the test talks to it; killed when this object goes.
class Background final
{
public:
    explicit Background (const juce::StringArray& command);
    ~Background();

    // Reads its stderr until a line satisfies the condition, or the deadline passes.
    std::optional<juce::String> waitForErrorLine (const std::function<bool (const juce::String&)>& condition,
                                                  int timeoutMs);

private:
    int pid = -1;
    int errorPipe = -1;
    juce::String pending;

    JUCE_DECLARE_NON_COPYABLE (Background)
};
} // namespace testprocess
