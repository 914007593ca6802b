/*
 * Measures what goes into and comes out of a render and prints a comparison. addInput() and
 * addOutput() feed two tracks, which gather peak, energy and one smoothed level per 10 ms step;
 * print() then does the statistics. The input's levels decide which steps hold signal, and the
 * same step numbers are used for the output, so both must be fed in time with each other. Steps
 * without signal do not count towards the percentiles or the share in the zone.
 */
#include "LevelSummary.h"

#include "engine/LevelMath.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace
{
constexpr double stepSeconds = 0.01;

juce::String db (float value)
{
    return juce::String (value, 1);
}

// Nearest rank on sorted values.
float percentile (std::vector<float> values, double fraction)
{
    // Takes a copy, as sorting would destroy the time order. For 25 values and 0.1 the rank is
    // ceil(2.5) = 3, so the third smallest is returned. The clamp covers a fraction of 0; the
    // values must not be empty, which printTrack() sees to.
    std::sort (values.begin(), values.end());
    const auto rank = static_cast<size_t> (std::ceil (fraction * static_cast<double> (values.size())));
    return values[std::clamp<size_t> (rank, 1, values.size()) - 1];
}

int percentInside (const std::vector<float>& levels, const std::vector<bool>& signal, float lo, float hi)
{
    size_t inside = 0;
    size_t counted = 0;

    // Stops at the shorter list, so tracks that differ by a few steps can still be compared.
    for (size_t i = 0; i < signal.size() && i < levels.size(); ++i)
    {
        if (!signal[i])
            continue;

        ++counted;

        if (levels[i] >= lo - LevelSummary::zoneToleranceDb &&
            levels[i] <= hi + LevelSummary::zoneToleranceDb)
            ++inside;
    }

    return counted > 0
               ? juce::roundToInt (100.0 * static_cast<double> (inside) / static_cast<double> (counted))
               : 0;
}

std::vector<float> select (const std::vector<float>& values, const std::vector<bool>& keep)
{
    std::vector<float> kept;

    for (size_t i = 0; i < values.size() && i < keep.size(); ++i)
        if (keep[i])
            kept.push_back (values[i]);

    return kept;
}
} // namespace

// At 44.1 kHz a step is 441 samples. The coefficient is about 0.967, the part of the old level
// kept at each step. The minimum of one sample keeps the step length usable as a divisor.
LevelSummary::LevelSummary (double sampleRate)
    : stepLength (std::max (1, static_cast<int> (sampleRate * stepSeconds)))
    , slowCoefficient (std::exp (-stepSeconds / 0.3))
{
}

void LevelSummary::addInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    input.add (buffer, startSample, numSamples, stepLength, slowCoefficient);
}

void LevelSummary::addOutput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    output.add (buffer, startSample, numSamples, stepLength, slowCoefficient);
}

void LevelSummary::Track::add (const juce::AudioBuffer<float>& buffer, int startSample, int count,
                               int stepSamples, double coefficient)
{
    // Channels past the second are ignored.
    const auto channels = std::min (buffer.getNumChannels(), 2);

    for (int k = startSample; k < startSample + count; ++k)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            // A mono buffer stands for both sides.
            const auto x = static_cast<double> (buffer.getSample (std::min (channel, channels - 1), k));
            peak = std::max (peak, static_cast<float> (std::abs (x)));
            // Each sample position adds two squares, one per side, which is why printTrack()
            // divides by twice numSamples.
            sumOfSquares += x * x;
            stepSquares[static_cast<size_t> (channel)] += x * x;
        }

        // The fill count survives between calls, so blocks need not match the step length. An
        // unfinished step at the end gives no level but still counts in peak and RMS.
        if (++stepFill == stepSamples)
        {
            // Taking the louder side means that a signal on one side only reads at its full level
            // rather than 3 dB lower.
            const auto level = std::sqrt (std::max (stepSquares[0], stepSquares[1]) / stepSamples);
            // Seeded with the first step, so a signal that starts at once is measured from its start.
            slowState = levelsDb.empty() ? level : (1.0 - coefficient) * level + coefficient * slowState;
            levelsDb.push_back (orvante::levelToDb (static_cast<float> (slowState)));
            stepSquares = {};
            stepFill = 0;
        }
    }

    numSamples += count;
}

void LevelSummary::print (std::ostream& out, std::optional<Zone> zone) const
{
    const auto& inputLevels = input.levelsDb;
    const auto& outputLevels = output.levelsDb;

    std::vector<bool> signal;

    // Marks signal by the input alone, so steps where the plug-in silences a sounding input still
    // count against the output.
    for (auto level : inputLevels)
        signal.push_back (level > silenceDb);

    printTrack (out, "input: ", input, signal);
    printTrack (out, "output:", output, signal);

    const auto signalSteps = std::count (signal.begin(), signal.end(), true);

    if (!zone.has_value())
    {
        out << "ride zone: unknown (the plug-in's state holds no target level)\n";
        return;
    }

    // Target -18 with width 6 gives -21 to -15 dB; a push of 3 moves the output's zone to -18 to
    // -12, and the tolerance then accepts -18.5 to -11.5.
    const auto lo = zone->targetDb - 0.5f * zone->widthDb;
    const auto hi = zone->targetDb + 0.5f * zone->widthDb;
    const auto push = zone->pushDb;

    out << "ride zone: target " << db (zone->targetDb) << " dB, width " << db (zone->widthDb)
        << " dB: " << db (lo) << " to " << db (hi) << " dB; with push " << db (push)
        << " dB at the output: " << db (lo + push) << " to " << db (hi + push) << " dB\n";

    // Without this return a silent input would be reported as 0 % in the zone.
    if (signalSteps == 0)
    {
        out << "in zone: no signal above " << db (silenceDb) << " dB to measure\n";
        return;
    }

    // Push comes after the rider, so the output's zone is raised by it and the input's is not.
    out << "in zone (300 ms level within " << db (zoneToleranceDb) << " dB of it), share of the "
        << juce::String (stepSeconds * static_cast<double> (signalSteps), 1) << " s with signal: output "
        << percentInside (outputLevels, signal, lo + push, hi + push) << " %, input "
        << percentInside (inputLevels, signal, lo, hi) << " %\n";
}

void LevelSummary::printTrack (std::ostream& out, const char* label, const Track& track,
                               const std::vector<bool>& signal) const
{
    // An empty track has no samples to divide by, so its RMS is taken as zero.
    const auto rms = track.numSamples > 0
                         ? std::sqrt (track.sumOfSquares / (2.0 * static_cast<double> (track.numSamples)))
                         : 0.0;
    out << label << " peak " << db (orvante::levelToDb (track.peak)) << " dBFS, RMS "
        << db (orvante::levelToDb (static_cast<float> (rms))) << " dBFS";

    const auto levels = select (track.levelsDb, signal);

    // Reached by a silent input and also by a track too short to complete one step; percentile()
    // could not handle the empty list.
    if (levels.empty())
    {
        out << ", no 300 ms level above " << db (silenceDb) << " dB\n";
        return;
    }

    // The spread between the 10th and 90th percentiles shows how even the level is while ignoring
    // brief extremes; a lower spread at the output than at the input means the level was evened
    // out.
    const auto p10 = percentile (levels, 0.1);
    const auto p90 = percentile (levels, 0.9);
    out << ", 300 ms level p10 " << db (p10) << " dB, p90 " << db (p90) << " dB, spread " << db (p90 - p10)
        << " dB\n";
}
