#pragma once

#include "ZoneState.h"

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

// Ride time in seconds: 10 ms at a zone width of 2 dB rising linearly to 20 ms at 30 dB.
float rideTimeSeconds (float zoneWidthDb) noexcept;

// Gain reduction in dB for a fast-over-slow envelope difference; 0 up to 8 dB, 12 dB at most.
float transientReductionDb (float deltaDb) noexcept;

// Gain that brings a peak to exactly -1 dBFS; 1 for peaks at or below it.
float ceilingGain (float peak) noexcept;
} // namespace orvante
