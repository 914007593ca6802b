#pragma once

#include "engine/ParameterDefinition.h"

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

// The VST3 IDs are what the framework's VST3 client derives from the parameters' string IDs.
inline constexpr ParameterRange pushRange { "3452698", orvante::parameters::push.name,
                                            orvante::parameters::push.minimumDb,
                                            orvante::parameters::push.maximumDb };
inline constexpr ParameterRange zoneWidthRange { "1165855518", orvante::parameters::zoneWidth.name,
                                                 orvante::parameters::zoneWidth.minimumDb,
                                                 orvante::parameters::zoneWidth.maximumDb };

// The target level travels only in the saved state; this is the range a user can set it to.
inline constexpr float minimumTargetDb = -60.0f;
inline constexpr float maximumTargetDb = -6.0f;
