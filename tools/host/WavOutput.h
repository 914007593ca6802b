#pragma once

#include "OutputFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A WAV file that is written beside its destination under a hidden name and takes the destination's
// name only once it is complete and on the disk; dropped unfinished, or failing anywhere, it leaves the
// destination as it was and nothing beside it.
class WavOutput final
{
public:
    explicit WavOutput (const juce::File& destination);
    ~WavOutput();

    juce::Result open (double sampleRate, int numChannels, bool floatSamples);
    juce::Result write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Completes the header, then writes out, syncs and closes the file.
    juce::Result finish();
    // Renames the finished file over the destination.
    juce::Result commit();

private:
    juce::File destination;
    OutputFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavOutput)
};
