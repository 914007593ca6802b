#pragma once

#include <cmath>

namespace orvante
{
// Linear level to dB: floored at -100 dB, and -70 dB for a zero, negative or not-a-number level.
inline float levelToDb (float level) noexcept
{
    if (!(level > 0.0f))
        return -70.0f;

    return std::fmax (20.0f * std::log10 (level), -100.0f);
}

// dB to linear gain, 0 at or below -100 dB (the framework's decibelsToGain with its default floor).
inline float dbToGain (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

// One-pole coefficient for a time constant given as a count of steps (samples or blocks).
inline float onePoleCoefficient (float steps) noexcept
{
    return std::exp (-1.0f / steps);
}

// Sample-rate coefficient: the product of rate and time is formed in double, then used as a float.
inline float sampleRateCoefficient (double sampleRate, double seconds) noexcept
{
    return onePoleCoefficient (static_cast<float> (sampleRate * seconds));
}
} // namespace orvante
