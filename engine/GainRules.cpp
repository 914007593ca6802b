#include "GainRules.h"

#include "LevelMath.h"
#include "ParameterDefinition.h"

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
constexpr float largestReductionDb = 12.0f;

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

    return std::sqrt (1.0f - (lo - inputDb) / std::max (1.0f, lo - silenceDb));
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

    return reduction > largestReductionDb ? largestReductionDb : reduction;
}

float transientGain (float fastEnvelope, float slowEnvelope) noexcept
{
    // From a difference of 26 dB on the reduction stays at its limit: no logarithm needed. A transient's fast
    // envelope lies above the -100 dB floor, so the difference is the level of the ratio of the fast envelope
    // to the floored slow one.
    constexpr float floorLevel = 0.00001f;   // -100 dB
    constexpr float limitRatio = 19.952623f; // 26 dB

    if (fastEnvelope >= limitRatio * std::max (slowEnvelope, floorLevel))
        return dbToGain (-largestReductionDb);

    const auto reductionDb = transientReductionDb (levelToDb (fastEnvelope) - levelToDb (slowEnvelope));
    return reductionDb > 0.0f ? dbToGain (-reductionDb) : 1.0f;
}
} // namespace orvante
