#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file written under a hidden name beside its destination and renamed over it only once every write, the
// flush, the sync to the disk and the close have succeeded. On any failure the destination stays as it was
// and the hidden file is removed. A destination that is a symbolic link is written through: the link stays
// and the file it points to is replaced.
class OutputFile final
{
public:
    explicit OutputFile (const juce::File& destination);
    ~OutputFile();

    // Whether the destination may be written: an existing regular file that is not read-only, or a new name
    // in an existing folder, or a symbolic link to such a file. A folder, a device, a FIFO, a socket and a
    // link to nothing are refused.
    static juce::Result checkDestination (const juce::File& destination);

    juce::Result open();

    // A stream into the hidden file; every failure it meets is kept and reported by finish. It must be
    // deleted before finish.
    std::unique_ptr<juce::OutputStream> createStream();

    // Writes out what is buffered, syncs the file to the disk and closes it.
    juce::Result finish();

    // Renames the finished file over the destination.
    juce::Result commit();

private:
    class Stream;

    juce::Result fail (const juce::String& step, int errorNumber) const;
    void recordFailure (const char* step, int errorNumber);
    bool writeAll (const void* data, size_t numBytes);
    void discard();

    juce::File destination;
    juce::File target;
    juce::File temporary;
    int handle = -1;
    const char* failedStep = nullptr;
    int failedErrno = 0;
    bool finished = false;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputFile)
};
