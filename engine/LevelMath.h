#pragma once

#include <cmath>

namespace orvante
{
// 20 / ln 10: the decibels of an amplitude ratio of e. Natural logarithms and exponentials are the cheapest
// the C library has; 20 log10 (x) and 10^(dB / 20) are worked out through them.
inline constexpr float decibelsPerNeper = 8.6858896381f;

// Linear level to dB: floored at -100 dB, and -70 dB for a zero, negative or not-a-number level.
inline float levelToDb (float level) noexcept
{
    if (!(level > 0.0f))
        return -70.0f;

    const auto db = decibelsPerNeper * std::log (level);
    return db > -100.0f ? db : -100.0f;
}

// dB to linear gain, 0 at or below -100 dB (the framework's decibelsToGain with its default floor).
inline float dbToGain (float db) noexcept
{
    return db > -100.0f ? std::exp (db * (1.0f / decibelsPerNeper)) : 0.0f;
}

// One-pole coefficient for a time constant given as a count of steps (samples or blocks).
inline float onePoleCoefficient (float steps) noexcept
{
    return std::exp (-1.0f / steps);
}

// A one-pole coefficient with its complement, formed once per block rather than on every step.
struct Pole
{
    float coefficient, complement;

    explicit Pole (float c) noexcept
        : coefficient (c)
        , complement (1.0f - c)
    {
    }

    // (1 - c) x + c y: the follower's step from y toward x.
    float step (float state, float input) const noexcept { return complement * input + coefficient * state; }
};

// Sample-rate coefficient: the product of rate and time is formed in double, then used as a float.
inline float sampleRateCoefficient (double sampleRate, double seconds) noexcept
{
    return onePoleCoefficient (static_cast<float> (sampleRate * seconds));
}
} // namespace orvante
