#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

// WAV files that the tests hand to the host tools, and read back from them.
namespace wavfiles
{
struct Contents
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
};

// 32-bit float, so that the tools read exactly the samples the test made.
void write (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

std::optional<Contents> read (const juce::File& file);
} // namespace wavfiles
