#pragma once

// The engine's times. Sample-rate coefficients are exp(-1 / (rate x seconds)), block-rate ones count the
// same time in blocks.
namespace orvante::times
{
// The ceiling's look-ahead, which the host is told as the latency.
inline constexpr double lookAheadMilliseconds = 5.0;

// The transient detector's envelopes, per sample.
inline constexpr double fastAttackSeconds = 0.001;
inline constexpr double fastReleaseSeconds = 0.02;
inline constexpr double slowAttackSeconds = 0.025;
inline constexpr double slowReleaseSeconds = 0.15;

// The ceiling's gain envelope, per sample: attack lowers the gain, release raises it.
inline constexpr double ceilingAttackSeconds = 0.0005;
inline constexpr double ceilingReleaseSeconds = 0.05;

// Block-rate level followers: the rider's measure and the published meters.
inline constexpr float levelFastSeconds = 0.03f;
inline constexpr float levelSlowSeconds = 0.3f;

// Linear ramps.
inline constexpr double transientRampSeconds = 0.015;
inline constexpr double pushRampSeconds = 0.02;
inline constexpr double bypassFadeSeconds = 0.02;
} // namespace orvante::times
