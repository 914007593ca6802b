#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>
#include <ostream>
#include <vector>

// Peak, RMS and 300 ms levels of a render's input and output, and how long the output stays in the ride zone.
class LevelSummary final
{
public:
    struct Zone
    {
        float targetDb;
        float widthDb;
        float pushDb;
    };

    explicit LevelSummary (double sampleRate);

    void addInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void addOutput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    void print (std::ostream& out, std::optional<Zone> zone) const;

    // A 300 ms level counts as signal above this (the plug-in's own signal-present threshold).
    static constexpr float silenceDb = -50.0f;
    // The rider settles on a zone edge from outside; a level this close to the zone counts as inside.
    static constexpr float zoneToleranceDb = 0.5f;

private:
    // The 300 ms level as the plug-in's own meter takes it: the RMS of each 10 ms step (the louder side)
    // followed by a one-pole smoother with a 300 ms time constant.
    struct Track
    {
        float peak = 0.0f;
        double sumOfSquares = 0.0;
        juce::int64 numSamples = 0;
        std::array<double, 2> stepSquares {};
        int stepFill = 0;
        double slowState = 0.0;
        std::vector<float> levelsDb;

        void add (const juce::AudioBuffer<float>& buffer, int startSample, int count, int stepLength,
                  double coefficient);
    };

    void printTrack (std::ostream& out, const char* label, const Track& track,
                     const std::vector<bool>& signal) const;

    int stepLength;
    double slowCoefficient;
    Track input;
    Track output;
};
