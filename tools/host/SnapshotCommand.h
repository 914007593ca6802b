#pragma once

#include "CommandLine.h"

// Writes a PNG of the plug-in's window after it has run for a while with audio playing.
class SnapshotCommand final
{
public:
    static juce::Result run (const CommandLine& options);

private:
    SnapshotCommand() = delete;
};
