#pragma once

#include <juce_core/juce_core.h>

// A host parameter of the plug-in as the host knows it: its VST3 ID and the dB range that its
// normalised value spans (linear, no skew).
struct ParameterRange
{
    const char* vst3Id;
    const char* name;
    float minimumDb;
    float maximumDb;

    float toNormalised (float db) const noexcept { return (db - minimumDb) / (maximumDb - minimumDb); }
    float fromNormalised (float normalised) const noexcept
    {
        return minimumDb + normalised * (maximumDb - minimumDb);
    }
};

inline constexpr ParameterRange pushRange { "3452698", "Push", -6.0f, 12.0f };
inline constexpr ParameterRange zoneWidthRange { "1165855518", "Zone Width", 2.0f, 30.0f };

// The target level travels only in the saved state; this is the range a user can set it to.
inline constexpr float minimumTargetDb = -60.0f;
inline constexpr float maximumTargetDb = -6.0f;
