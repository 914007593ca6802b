#pragma once

#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Plays audio through a hosted plug-in on a thread of its own, block by block in real time, as a DAW's
// audio thread does while the plug-in's window is open. The source is looped.
class AudioFeed final : private juce::Thread
{
public:
    AudioFeed (PluginHost& host, juce::AudioBuffer<float> source, double sampleRate, int blockSize);
    ~AudioFeed() override;

    void start();
    void stop();

    // A few seconds of a sung-like tone in phrases of syllables at changing levels, with pauses.
    static juce::AudioBuffer<float> testSignal (double sampleRate);

private:
    void run() override;

    PluginHost& host;
    juce::AudioBuffer<float> source;
    double sampleRate;
    int blockSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFeed)
};
