#pragma once

#include "GlowConfig.h"
#include "RadialGradientFill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A click-through light over the whole window: a centred glow that pulses once and breathes with the
// signal, and a spot that follows the mouse, both cut away where the mask (the device's silhouette) is
// opaque, with a short ramp outside its edge so that the light shows as a halo.
class GlowOverlay final : public juce::Component, private juce::Timer
{
public:
    explicit GlowOverlay (const GlowConfig& configToUse);
    ~GlowOverlay() override;

    void setMaskImage (const juce::Image& newMask);
    void triggerPulse();
    void setBreathing (bool shouldBreathe);

    // Fractions of the overlay's width and height, clamped to 0..1.
    void setGlowCentre (float x, float y);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    friend struct GlowOverlayTestAccess;

    void timerCallback() override;

    void renderGlow();
    void applyMask();
    void rebuildMaskCache();
    void updateLitRegion();
    bool edgeCacheFitsGlowImage() const noexcept;
    bool clipReachesLitRegion (juce::Graphics& g) const;
    void fillCentredGlow (const juce::Image::BitmapData& glow, const juce::ColourGradient& gradient);

    GlowConfig config;
    juce::Image maskImage;
    juce::Image glowImage;
    float breathPhase = 0.0f;
    float animatedLevel = 0.0f;
    float steadyLevel = 0.0f;
    float centreX = 0.5f;
    float centreY = 0.5f;
    float lastCentreX = 0.5f;
    float lastCentreY = 0.5f;
    bool pulseActive = false;
    float pulsePhase = 0.0f;
    bool breathingEnabled = false;
    juce::Image edgeCache;
    bool edgeCacheValid = false;

    // Rectangles that hold every pixel the edge cache does not hide, built with the cache: the layers are
    // filled only there, since applyMask clears everything else anyway, and on a window drawn one to one
    // only they are composited and repainted.
    juce::RectangleList<int> litRegion;

    // The centred gradient's table entry for each pixel of the glow image, which depends only on the
    // image's size; kept with the geometry it was worked out for.
    std::vector<juce::uint16> centredGlowEntries;
    RadialGradientFill::Geometry centredGlowGeometry;

    // Whether the last paint drew onto the window one to one, where the overlay's pixels outside the lit
    // rectangles never change and need no repaint.
    bool paintedUnscaled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowOverlay)
};
