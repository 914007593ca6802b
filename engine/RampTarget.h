#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvante
{
// Equal within the larger of the smallest normal float and the float epsilon times the larger
// magnitude; values that are not finite must match exactly.
inline bool nearlyEqual (float a, float b) noexcept
{
    if (!(std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// Gives a linear ramp a new target unless it already heads for (nearly) that value, so that a
// target repeated on every sample does not restart the ramp.
inline void setRampTarget (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp,
                           float target) noexcept
{
    if (!nearlyEqual (target, ramp.getTargetValue()))
        ramp.setTargetValue (target);
}

// setRampTarget, then one step: the value for this sample. A target equal to the one the ramp already has
// skips the nearness test, which could only agree.
inline float nextRampValue (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp,
                            float target) noexcept
{
    if (target != ramp.getTargetValue())
        setRampTarget (ramp, target);

    return ramp.getNextValue();
}
} // namespace orvante
