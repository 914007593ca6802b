#pragma once

#include <juce_graphics/juce_graphics.h>

// Settings of a GlowOverlay, copied whole into it. The creator sets every field.
struct GlowConfig
{
    juce::Colour outerColour;    // outer stops and each gradient's transparent end
    juce::Colour innerColour;    // middle stops
    float breathSpeed = 0.0f;    // radians per tick
    float pulseSpeed = 0.0f;     // radians per tick
    float attackCoef = 0.0f;     // animated level toward a target at or above it; also the steady level
    float releaseCoef = 0.0f;    // animated level toward a target below it
    float baseLevel = 0.0f;      // where the mouse-following glow settles
    float radiusFraction = 0.0f; // mouse-following glow radius, as a fraction of max (width, height)
    float peakLevel = 0.0f;      // pulse peak and top of the breathing cycle
    float minLevel = 0.0f;       // bottom of the breathing cycle
    int featherRadiusPx = 0;     // width of the ramp outside the mask's edge
    int framesPerSecond = 0;     // timer rate; 0 or less: no timer
};
