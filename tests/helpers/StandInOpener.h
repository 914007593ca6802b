#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Puts a stand-in xdg-open first on PATH for the life of the object. It records the arguments of every
// call, byte for byte, and, while a hold file is named, waits for that file before it records. This
// process becomes the subreaper of what it starts, so that an opener that was started can be waited for
// and one that was not leaves nothing to wait for.
class StandInOpener final
{
public:
    StandInOpener();
    ~StandInOpener();

    // Waits until every opener started so far, and every other child, has exited; false when no opener had
    // been started.
    bool waitForOpeners();

    // The arguments of each recorded call, in order.
    std::vector<std::vector<std::string>> calls() const;

    // A file in the stand-in's folder, for canaries and hold files.
    juce::File file (const juce::String& name) const;

    // While set, the stand-in waits (up to 10 s) for this file to exist before it records.
    void holdUntil (const juce::File& release);

    // PATH without the stand-in, but with an empty folder of its own first.
    void removeFromPath();

private:
    juce::File folder;
    juce::String savedPath;
    bool hadPath = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInOpener)
};
