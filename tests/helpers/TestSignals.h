#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace testsignals
{
// A stereo (or n-channel) buffer whose every channel holds f(sampleIndex).
juce::AudioBuffer<float> make (int numChannels, int numSamples, const std::function<float (int)>& f);

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double frequency,
                               float amplitude);

// Runs the buffer through the processor in place, in consecutive blocks of at most blockSize samples.
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize);

// Runs numBlocks blocks of the signal f (sample index counted across blocks) and returns the last block.
juce::AudioBuffer<float> run (juce::AudioProcessor& processor, int numChannels, int blockSize, int numBlocks,
                              const std::function<float (int)>& f);

// The largest magnitude over every channel, from startSample on (numSamples -1: to the end).
float peak (const juce::AudioBuffer<float>& buffer, int startSample = 0, int numSamples = -1);

// Index of the first sample of the largest magnitude in one channel.
int indexOfPeak (const juce::AudioBuffer<float>& buffer, int channel);

// A stereo signal that moves like a sung vocal: phrases whose levels step over 40 dB, pauses of digital
// silence, consonant bursts far above the vowel around them and shouted syllables whose peaks reach full
// scale. The same seed gives the same signal.
juce::AudioBuffer<float> vocalLike (double sampleRate, double seconds, juce::int64 seed = 1);
} // namespace testsignals
