#include "GlowOverlay.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;
constexpr auto twoPi = juce::MathConstants<float>::twoPi;

// Below this a level draws nothing.
constexpr auto visibleLevel = 0.001f;

// The stop's alpha byte, clamped as the colour would clamp it anyway.
juce::Colour withLevel (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}
} // namespace

GlowOverlay::GlowOverlay (const GlowConfig& configToUse)
    : config (configToUse)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);

    // 0 or less stops the timer, which never ran: the overlay stays blank.
    startTimerHz (config.framesPerSecond);
}

GlowOverlay::~GlowOverlay()
{
    stopTimer();
    edgeCache = {};
    glowImage = {};
    maskImage = {};
}

void GlowOverlay::setMaskImage (const juce::Image& newMask)
{
    maskImage = newMask;

    // Also for the same image again: its pixels may have changed.
    edgeCacheValid = false;
}

void GlowOverlay::triggerPulse()
{
    pulseActive = true;
    pulsePhase = 0.0f;
}

void GlowOverlay::setBreathing (bool shouldBreathe)
{
    breathingEnabled = shouldBreathe;
}

void GlowOverlay::setGlowCentre (float x, float y)
{
    x = juce::jlimit (0.0f, 1.0f, x);
    y = juce::jlimit (0.0f, 1.0f, y);

    // Small moves are ignored until they add up past the threshold.
    if (std::abs (x - lastCentreX) > 0.01f || std::abs (y - lastCentreY) > 0.01f)
    {
        centreX = lastCentreX = x;
        centreY = lastCentreY = y;
    }
}

void GlowOverlay::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        glowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
}

void GlowOverlay::timerCallback()
{
    if (pulseActive)
    {
        pulsePhase += config.pulseSpeed;

        if (pulsePhase >= pi)
        {
            pulseActive = false;
            pulsePhase = 0.0f;
        }
    }

    // The breathing phase runs on under a pulse.
    if (breathingEnabled)
    {
        breathPhase += config.breathSpeed;

        if (breathPhase >= twoPi)
            breathPhase -= twoPi;
    }

    auto target = 0.0f;

    if (pulseActive)
        target = std::sin (pulsePhase) * config.peakLevel;
    else if (breathingEnabled)
        target =
            (std::sin (breathPhase) + 1.0f) * 0.5f * (config.peakLevel - config.minLevel) + config.minLevel;

    steadyLevel = (config.baseLevel - steadyLevel) * config.attackCoef + steadyLevel;

    const auto coefficient = animatedLevel > target ? config.releaseCoef : config.attackCoef;
    animatedLevel = (target - animatedLevel) * coefficient + animatedLevel;

    repaint();
}

void GlowOverlay::paint (juce::Graphics& g)
{
    if ((animatedLevel < visibleLevel && steadyLevel < visibleLevel) || !glowImage.isValid())
        return;

    renderGlow();
    applyMask();

    g.setOpacity (1.0f);
    g.drawImageAt (glowImage, 0, 0);
}

void GlowOverlay::renderGlow()
{
    if (!glowImage.isValid())
        return;

    glowImage.clear (glowImage.getBounds(), juce::Colours::transparentBlack);

    juce::Graphics g (glowImage);
    const auto w = static_cast<float> (glowImage.getWidth());
    const auto h = static_cast<float> (glowImage.getHeight());
    const auto m = std::max (w, h);
    const auto white = juce::Colours::white;

    if (const auto a = animatedLevel; a > visibleLevel)
    {
        juce::ColourGradient gradient (withLevel (white, a), w / 2.0f, h / 2.0f,
                                       config.outerColour.withAlpha (0.0f), w / 2.0f + 0.95f * m, h / 2.0f,
                                       true);
        gradient.addColour (0.1, withLevel (white, 0.85f * a));
        gradient.addColour (0.25, withLevel (config.innerColour, 0.6f * a));
        gradient.addColour (0.4, withLevel (config.innerColour, 0.35f * a));
        gradient.addColour (0.55, withLevel (config.outerColour, 0.2f * a));
        gradient.addColour (0.7, withLevel (config.outerColour, 0.1f * a));
        gradient.addColour (1.0, withLevel (config.outerColour, 0.05f * a));
        g.setGradientFill (gradient);
        g.fillRect (0.0f, 0.0f, w, h);
    }

    if (const auto s = steadyLevel; s > visibleLevel)
    {
        const auto x = w * centreX;
        const auto y = h * centreY;
        juce::ColourGradient gradient (withLevel (white, s), x, y, config.outerColour.withAlpha (0.0f),
                                       x + config.radiusFraction * m, y, true);
        gradient.addColour (0.15, withLevel (white, 0.75f * s));
        gradient.addColour (0.3, withLevel (config.innerColour, 0.45f * s));
        gradient.addColour (0.5, withLevel (config.outerColour, 0.15f * s));
        gradient.addColour (0.7, withLevel (config.outerColour, 0.03f * s));
        g.setGradientFill (gradient);
        g.fillRect (0.0f, 0.0f, w, h);
    }
}

void GlowOverlay::applyMask()
{
    if (!glowImage.isValid() || !maskImage.isValid())
        return;

    if (!edgeCacheValid || !edgeCache.isValid() || edgeCache.getWidth() != glowImage.getWidth() ||
        edgeCache.getHeight() != glowImage.getHeight())
        rebuildMaskCache();

    if (!edgeCache.isValid())
        return;

    for (int y = 0; y < glowImage.getHeight(); ++y)
    {
        for (int x = 0; x < glowImage.getWidth(); ++x)
        {
            const auto v = static_cast<int> (edgeCache.getPixelAt (x, y).getAlpha());

            if (v == 255)
                continue;

            if (v == 0)
            {
                glowImage.setPixelAt (x, y, juce::Colours::transparentBlack);
                continue;
            }

            const auto colour = glowImage.getPixelAt (x, y);
            const auto alpha = static_cast<int> (colour.getAlpha()) * v / 255;
            glowImage.setPixelAt (x, y, colour.withAlpha (static_cast<juce::uint8> (alpha)));
        }
    }
}

void GlowOverlay::rebuildMaskCache()
{
    if (!maskImage.isValid() || !glowImage.isValid())
        return;

    const auto w = glowImage.getWidth();
    const auto h = glowImage.getHeight();
    const auto mw = maskImage.getWidth();
    const auto mh = maskImage.getHeight();

    edgeCache = juce::Image (juce::Image::SingleChannel, w, h, false);
    edgeCache.clear (edgeCache.getBounds(), juce::Colours::white);

    const auto offX = (w - mw) / 2;
    const auto offY = (h - mh) / 2;
    const auto inside = [w, h] (int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; };
    const auto covered = [this, mw, mh] (int x, int y)
    { return x >= 0 && x < mw && y >= 0 && y < mh && maskImage.getPixelAt (x, y).getAlpha() > 0; };

    for (int my = 0; my < mh; ++my)
        for (int mx = 0; mx < mw; ++mx)
            if (covered (mx, my) && inside (mx + offX, my + offY))
                edgeCache.setPixelAt (mx + offX, my + offY, juce::Colours::transparentBlack);

    const auto r = config.featherRadiusPx;

    for (int ly = -r; ly < mh + r; ++ly)
    {
        for (int lx = -r; lx < mw + r; ++lx)
        {
            const auto x = lx + offX;
            const auto y = ly + offY;

            if (!inside (x, y) || edgeCache.getPixelAt (x, y).getAlpha() == 0)
                continue;

            auto d = static_cast<float> (r + 1);

            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (covered (lx + dx, ly + dy))
                        d = std::min (d, std::sqrt (static_cast<float> (dx * dx + dy * dy)));

            if (d <= static_cast<float> (r))
            {
                const auto value = static_cast<int> (d / static_cast<float> (r) * 255.0f);
                edgeCache.setPixelAt (x, y,
                                      juce::Colour::fromRGBA (0, 0, 0, static_cast<juce::uint8> (value)));
            }
        }
    }

    edgeCacheValid = true;
}
