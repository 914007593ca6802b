#pragma once

#include "LevelMath.h"
#include "ZoneState.h"

#include <algorithm>

namespace orvante
{
struct ZoneDecision
{
    ZoneState state;
    float correctionDb; // the limited, faded correction; 0 while silent
    float gain;         // linear ride target gain
};

// Where a block's 30 ms input level lies against the zone targetDb +- zoneWidthDb / 2, and the
// gain that the rider moves toward.
ZoneDecision decideZone (float inputDb, float targetDb, float zoneWidthDb) noexcept;

// The ride gain across a block: the old gain on sample 0, then one equal step after each sample, so that
// the new gain falls on the first sample of the next block.
struct RideRamp
{
    float gain, step;

    RideRamp (float from, float to, int numSamples) noexcept
        : gain (from)
        , step ((to - from) / static_cast<float> (numSamples))
    {
    }

    float next() noexcept
    {
        const auto current = gain;
        gain += step;
        return current;
    }
};

// Ride time in seconds: 10 ms at a zone width of 2 dB rising linearly to 20 ms at 30 dB.
float rideTimeSeconds (float zoneWidthDb) noexcept;

// Gain reduction in dB for a fast-over-slow envelope difference; 0 up to 8 dB, 12 dB at most.
float transientReductionDb (float deltaDb) noexcept;

// The transient gain for two envelopes of a transient, worked out through their levels in dB:
// decibelsToGain (-transientReductionDb (difference)). Out of line: only transients need it.
float transientGain (float fastEnvelope, float slowEnvelope) noexcept;

// Whether a frame is a transient: the fast envelope lies more than 8 dB above the slow one, both above
// 0.000001 and each floored at -100 dB as a level. The 8 dB test is a ratio test of the linear envelopes with
// the slow one floored at 0.00001 (-100 dB); a fast envelope that passes it lies above that floor and above
// 0.000001 anyway. So logarithms and the power are left to the transients.
inline bool isTransient (float fastEnvelope, float slowEnvelope) noexcept
{
    constexpr float presentLevel = 0.000001f;
    constexpr float floorLevel = 0.00001f;       // -100 dB
    constexpr float thresholdRatio = 2.5118864f; // 8 dB

    return slowEnvelope > presentLevel && fastEnvelope > thresholdRatio * std::max (slowEnvelope, floorLevel);
}

// Target of the transient gain: below 1 only for a transient.
inline float transientTargetGain (float fastEnvelope, float slowEnvelope) noexcept
{
    return isTransient (fastEnvelope, slowEnvelope) ? transientGain (fastEnvelope, slowEnvelope) : 1.0f;
}

// -1 dBFS, where the ceiling holds peaks.
inline constexpr float ceilingLevel = 0.8912509381f;

// Gain that brings a peak to exactly -1 dBFS: 1 for peaks at or below it, 0 for peaks at +99 dBFS or more,
// where the gain reaches the -100 dB floor. 10^(-(peakDb + 1) / 20) is 10^(-1/20) / peak.
inline float ceilingGain (float peak) noexcept
{
    constexpr float silencedPeak = 89125.094f; // +99 dBFS

    if (!(peak > ceilingLevel))
        return 1.0f;

    return peak < silencedPeak ? ceilingLevel / peak : 0.0f;
}
} // namespace orvante
