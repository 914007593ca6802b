#include "GainRules.h"

#include "LevelMath.h"
#include "ParameterSpec.h"

#include <algorithm>
#include <cmath>

namespace orvante
{
namespace
{
constexpr float farZoneDb = 24.0f;
constexpr float farZoneSlope = 1.2f;
constexpr float silenceDb = -58.0f;
constexpr float transientThresholdDb = 8.0f;

float rawCorrectionDb (float inputDb, float lo, float hi) noexcept
{
    if (inputDb < lo - farZoneDb)
        return farZoneDb + (lo - farZoneDb - inputDb) / farZoneSlope;

    if (inputDb < lo)
        return lo - inputDb;

    if (inputDb <= hi)
        return 0.0f;

    if (inputDb <= hi + farZoneDb)
        return -(inputDb - hi);

    return -(farZoneDb + (inputDb - (hi + farZoneDb)) / farZoneSlope);
}

// Takes a boost from its full size at the lower edge down to nothing at -58 dB.
float boostFade (float inputDb, float lo) noexcept
{
    if (inputDb >= lo)
        return 1.0f;

    if (inputDb <= silenceDb)
        return 0.0f;

    return std::pow (1.0f - (lo - inputDb) / std::max (1.0f, lo - silenceDb), 0.5f);
}
} // namespace

ZoneDecision decideZone (float inputDb, float targetDb, float zoneWidthDb) noexcept
{
    const auto lo = targetDb - 0.5f * zoneWidthDb;
    const auto hi = 0.5f * zoneWidthDb + targetDb;

    if (inputDb < silenceDb)
        return { ZoneState::silent, 0.0f, 1.0f };

    auto correction = rawCorrectionDb (inputDb, lo, hi);

    if (correction > 0.0f)
        correction *= boostFade (inputDb, lo);

    correction = std::clamp (correction, -farZoneDb, farZoneDb);

    auto state = ZoneState::inside;

    if (inputDb < lo - farZoneDb || inputDb > hi + farZoneDb)
        state = ZoneState::farOutside;
    else if (inputDb < lo || inputDb > hi)
        state = ZoneState::outside;

    return { state, correction, dbToGain (correction) };
}

float rideTimeSeconds (float zoneWidthDb) noexcept
{
    // The narrowest zone rides in 10 ms; the time grows linearly by another 10 ms across the width's range.
    constexpr float shortestRideMs = 10.0f;
    constexpr float rideSpanMs = 10.0f;
    constexpr auto narrowestDb = parameters::zoneWidth.minimumDb;
    constexpr auto widthSpanDb = parameters::zoneWidth.maximumDb - narrowestDb;

    return (((zoneWidthDb - narrowestDb) * rideSpanMs) / widthSpanDb + shortestRideMs) / 1000.0f;
}

float transientReductionDb (float deltaDb) noexcept
{
    if (!(deltaDb > transientThresholdDb))
        return 0.0f;

    const auto excess = deltaDb - transientThresholdDb;
    const auto knee = excess < 4.0f ? excess * 0.25f : 1.0f;
    const auto reduction = (excess * 0.667f) * knee;

    return reduction > 12.0f ? 12.0f : reduction;
}

float transientGain (float fastEnvelope, float slowEnvelope) noexcept
{
    // A transient's fast envelope lies above the -100 dB floor, so the difference of the two floored levels
    // is the level of the ratio to the floored slow envelope: one logarithm instead of two.
    constexpr float floorLevel = 0.00001f; // -100 dB
    const auto deltaDb = 20.0f * std::log10 (fastEnvelope / std::max (slowEnvelope, floorLevel));
    const auto reductionDb = transientReductionDb (deltaDb);
    return reductionDb > 0.0f ? dbToGain (-reductionDb) : 1.0f;
}
} // namespace orvante
