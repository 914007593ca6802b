#pragma once

#include <juce_core/juce_core.h>

// A one-line bar on stderr, redrawn in place; silent when stderr is not a terminal.
class ProgressBar final
{
public:
    ProgressBar (juce::int64 total, bool wanted);
    ~ProgressBar();

    void update (juce::int64 done);
    void finish();

private:
    juce::int64 total;
    bool enabled;
    int lastPercent = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressBar)
};
