#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A WAV file that is written beside its destination under a hidden name and takes the destination's
// name only once it is complete; dropped unfinished, it leaves nothing behind.
class WavOutput final
{
public:
    explicit WavOutput (const juce::File& destination);
    ~WavOutput();

    juce::Result open (double sampleRate, int numChannels, bool floatSamples);
    juce::Result write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    juce::Result commit();

private:
    juce::File destination;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavOutput)
};
