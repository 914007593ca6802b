/*
 * Gives tests one place to step the overlay by hand, read its state and run single stages of its
 * drawing. The functions are static and keep nothing themselves, so what they report or change
 * lives in the overlay passed in.
 */
#pragma once

#include "editor/GlowOverlay.h"

// Drives and reads the glow overlay's private state, for tests and benchmarks only.
struct GlowOverlayTestAccess
{
    // A copy taken at one moment, so levels read before and after a tick can be compared.
    struct Levels
    {
        float animatedLevel, steadyLevel, pulsePhase, breathPhase;
        bool pulseActive;
    };

    static void tick (GlowOverlay& o) { o.timerCallback(); }

    static Levels levels (const GlowOverlay& o)
    {
        return { o.animatedLevel, o.steadyLevel, o.pulsePhase, o.breathPhase, o.pulseActive };
    }

    static juce::Point<float> centre (const GlowOverlay& o) { return { o.centreX, o.centreY }; }
    static juce::Point<float> lastCentre (const GlowOverlay& o) { return { o.lastCentreX, o.lastCentreY }; }

    static bool timerRunning (GlowOverlay& o) { return static_cast<juce::Timer&> (o).isTimerRunning(); }
    static int timerInterval (GlowOverlay& o) { return static_cast<juce::Timer&> (o).getTimerInterval(); }

    // Refers to the overlay's own image, so it follows later changes and must not outlive the
    // overlay.
    static const juce::Image& glowImage (const GlowOverlay& o) { return o.glowImage; }
    static const juce::Image& edgeCache (const GlowOverlay& o) { return o.edgeCache; }
    static bool edgeCacheValid (const GlowOverlay& o) { return o.edgeCacheValid; }
    static const juce::RectangleList<int>& litRegion (const GlowOverlay& o) { return o.litRegion; }

    static void renderGlow (GlowOverlay& o) { o.renderGlow(); }
    static void applyMask (GlowOverlay& o) { o.applyMask(); }
    static void rebuildMaskCache (GlowOverlay& o) { o.rebuildMaskCache(); }

    // Installs a glow image and an edge cache of its size as though the cache had been built.
    static void setImages (GlowOverlay& o, const juce::Image& glow, const juce::Image& cache)
    {
        // Copies of a juce::Image share their pixels, so later drawing into the overlay's image
        // also shows in the caller's.
        o.glowImage = glow;
        o.edgeCache = cache;
        o.edgeCacheValid = true;
    }
};
