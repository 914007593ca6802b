#include "GlowOverlay.h"

#include "RadialGradientFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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

void clearToTransparent (juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < data.height; ++y)
        std::memset (data.getLinePointer (y), 0, static_cast<size_t> (data.width * data.pixelStride));
}

// A mask pixel's alpha in any format; its colour does not matter. A picture without alpha covers everywhere.
juce::uint8 alphaOf (juce::Image::PixelFormat format, const juce::uint8* pixel) noexcept
{
    switch (format)
    {
        case juce::Image::ARGB:
            return reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha();
        case juce::Image::SingleChannel:
            return *pixel;
        case juce::Image::RGB:
            return 255;
        case juce::Image::UnknownFormat:
        default:
            return 0;
    }
}

// floor (n / a) for 0 <= n <= 255 * 255 and 1 <= a <= 255, as n * ceil (2^24 / a) >> 24 without a
// division: ceil (2^24 / a) * a exceeds 2^24 by at most a - 1, so the product overshoots n / a by at most
// n (a - 1) / (a 2^24), which stays below 1 / a over that range and cannot reach the next integer.
constexpr std::array<juce::uint32, 256> makeReciprocals()
{
    std::array<juce::uint32, 256> m {};

    for (juce::uint32 a = 1; a < 256; ++a)
        m[a] = ((1u << 24) + a - 1) / a;

    return m;
}

constexpr auto reciprocals = makeReciprocals();

// The first byte from p on that differs from value, or end.
inline const juce::uint8* endOfRun (const juce::uint8* p, const juce::uint8* end, juce::uint8 value) noexcept
{
    const auto pattern = 0x0101010101010101ull * value;

    for (juce::uint64 word; end - p >= 8; p += 8)
    {
        std::memcpy (&word, p, sizeof (word));

        if (word != pattern)
            break;
    }

    while (p < end && *p == value)
        ++p;

    return p;
}

// What reading the pixel unpremultiplied (Image::getPixelAt), scaling its alpha by v / 255 in integers and
// writing it back premultiplied (Image::setPixelAt) gives, with the framework's rounding in both
// conversions: unpremultiply min (255, c * 255 / a), premultiply (c * a + 127) >> 8, and all zero at
// alpha 0. Called for 0 < v < 255 only, so the new alpha stays below 255.
inline void scaleAlpha (juce::PixelARGB& pixel, juce::uint32 v) noexcept
{
    const juce::uint32 a = pixel.getAlpha();
    const auto newAlpha = a * v / 255;

    if (newAlpha == 0)
    {
        pixel.setARGB (0, 0, 0, 0);
        return;
    }

    const auto m = static_cast<juce::uint64> (reciprocals[a]);
    const auto convert = [a, m, newAlpha] (juce::uint32 c)
    {
        const auto unpremultiplied =
            a == 255 ? c : std::min<juce::uint32> (255, static_cast<juce::uint32> ((c * 255 * m) >> 24));
        return static_cast<juce::uint8> ((unpremultiplied * newAlpha + 0x7f) >> 8);
    };

    pixel.setARGB (static_cast<juce::uint8> (newAlpha), convert (pixel.getRed()), convert (pixel.getGreen()),
                   convert (pixel.getBlue()));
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

    // The lit rectangles go with the old mask: the next frame repaints the whole overlay.
    repaint();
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

    // Outside the lit rectangles the overlay is transparent on every frame, so a window painted one to one
    // changes only within them. A scaled window is repainted whole: see paint.
    if (paintedUnscaled && edgeCacheFitsGlowImage())
    {
        for (const auto& r : litRegion)
            repaint (r);
    }
    else
    {
        repaint();
    }
}

void GlowOverlay::paint (juce::Graphics& g)
{
    // One to one, the composite is a copy of each pixel, and the image is transparent outside the lit
    // rectangles, where drawing it changes nothing. Scaled, the framework's resampler steps through each
    // span of the clip from the span's own start, so a clip that splits or shortens the spans moves the
    // sample positions (by up to 1/256 pixel) and changes pixels, however wide a margin: there the whole
    // image is drawn, and the timer repaints the whole overlay.
    paintedUnscaled = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;

    if ((animatedLevel < visibleLevel && steadyLevel < visibleLevel) || !glowImage.isValid())
        return;

    if (edgeCacheFitsGlowImage() && !clipReachesLitRegion (g))
        return;

    renderGlow();
    applyMask();

    g.setOpacity (1.0f);

    if (paintedUnscaled && edgeCacheFitsGlowImage())
        g.reduceClipRegion (litRegion);

    g.drawImageAt (glowImage, 0, 0);
}

// Where the clip lies more than two pixels from every lit rectangle, the composite draws only transparent
// pixels, which change nothing, also when it is resampled: the resampler mixes each window pixel from the
// two nearest image pixels in each direction, at most one pixel beyond those under it.
bool GlowOverlay::clipReachesLitRegion (juce::Graphics& g) const
{
    constexpr int resamplerReach = 2;

    for (const auto& r : litRegion)
        if (g.clipRegionIntersects (r.expanded (resamplerReach)))
            return true;

    return false;
}

void GlowOverlay::renderGlow()
{
    if (!glowImage.isValid())
        return;

    clearToTransparent (glowImage);

    const juce::Image::BitmapData glow (glowImage, juce::Image::BitmapData::readWrite);
    const auto w = static_cast<float> (glowImage.getWidth());
    const auto h = static_cast<float> (glowImage.getHeight());
    const auto m = std::max (w, h);
    const auto white = juce::Colours::white;

    // Light on pixels that the mask hides is cleared again by applyMask, so only the lit rectangles are
    // filled: each pixel once, with the colour a fill of the whole image gives it. The first paint after a
    // change of mask or size has no cache yet and fills everything.
    const auto whole = glowImage.getBounds();
    const auto fillLit = [&] (const juce::ColourGradient& gradient, juce::Rectangle<int> area)
    {
        const RadialGradientFill fill (gradient);

        if (!edgeCacheFitsGlowImage())
        {
            fill.fill (glow, area.getIntersection (whole));
            return;
        }

        for (const auto& r : litRegion)
            if (const auto part = r.getIntersection (area); !part.isEmpty())
                fill.fill (glow, part);
    };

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

        if (edgeCacheFitsGlowImage())
            fillCentredGlow (glow, gradient);
        else
            fillLit (gradient, whole);
    }

    if (const auto s = steadyLevel; s > visibleLevel)
    {
        const auto x = w * centreX;
        const auto y = h * centreY;
        const auto radius = config.radiusFraction * m;
        juce::ColourGradient gradient (withLevel (white, s), x, y, config.outerColour.withAlpha (0.0f),
                                       x + radius, y, true);
        gradient.addColour (0.15, withLevel (white, 0.75f * s));
        gradient.addColour (0.3, withLevel (config.innerColour, 0.45f * s));
        gradient.addColour (0.5, withLevel (config.outerColour, 0.15f * s));
        gradient.addColour (0.7, withLevel (config.outerColour, 0.03f * s));

        // Beyond its radius the spot is its transparent end colour, which changes nothing.
        const auto r = std::abs (radius);
        fillLit (gradient, juce::Rectangle<float> (x - r, y - r, 2.0f * r, 2.0f * r)
                               .getSmallestIntegerContainer()
                               .expanded (1));
    }
}

// The first layer, on the cleared image: each lit pixel takes its kept table entry's colour.
void GlowOverlay::fillCentredGlow (const juce::Image::BitmapData& glow, const juce::ColourGradient& gradient)
{
    const RadialGradientFill fill (gradient);
    const auto& geometry = fill.getGeometry();
    const auto pixels = static_cast<size_t> (glow.width) * static_cast<size_t> (glow.height);

    // The table holds at most 256 entries per pair of neighbouring colours, 7 pairs here.
    jassert (geometry.lastEntry < 7 * 256);

    // The geometry's centre is the image's middle, so the same geometry means the same size.
    if (centredGlowEntries.size() != pixels || geometry != centredGlowGeometry)
    {
        centredGlowEntries.resize (pixels);

        for (int y = 0; y < glow.height; ++y)
        {
            const auto dySquared = geometry.dySquaredAt (y);
            auto* row =
                centredGlowEntries.data() + static_cast<size_t> (y) * static_cast<size_t> (glow.width);

            for (int x = 0; x < glow.width; ++x)
                row[x] = static_cast<juce::uint16> (geometry.entryAt (x, dySquared));
        }

        centredGlowGeometry = geometry;
    }

    for (const auto& r : litRegion)
        fill.fillTransparent (glow, r, centredGlowEntries.data(), glow.width);
}

void GlowOverlay::applyMask()
{
    if (!glowImage.isValid() || !maskImage.isValid())
        return;

    if (!edgeCacheFitsGlowImage())
        rebuildMaskCache();

    if (!edgeCache.isValid())
        return;

    const juce::Image::BitmapData cache (edgeCache, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData glow (glowImage, juce::Image::BitmapData::readWrite);
    jassert (cache.pixelStride == 1 && glow.pixelFormat == juce::Image::ARGB && glow.pixelStride == 4);

    // Most of a row is one run of 255 (left alone) or 0 (cleared): runs are skipped eight values at a time.
    for (int y = 0; y < glow.height; ++y)
    {
        const auto* visibility = cache.getLinePointer (y);
        const auto* const rowEnd = visibility + glow.width;
        auto* pixels = reinterpret_cast<juce::PixelARGB*> (glow.getLinePointer (y));

        for (const auto* v = visibility; v < rowEnd;)
        {
            if (*v == 255)
            {
                v = endOfRun (v, rowEnd, 255);
            }
            else if (*v == 0)
            {
                const auto* end = endOfRun (v, rowEnd, 0);
                std::memset (pixels + (v - visibility), 0,
                             static_cast<size_t> (end - v) * sizeof (juce::PixelARGB));
                v = end;
            }
            else
            {
                scaleAlpha (pixels[v - visibility], *v);
                ++v;
            }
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
    const auto offX = (w - mw) / 2;
    const auto offY = (h - mh) / 2;
    const auto r = config.featherRadiusPx;

    // No mask pixel lies further than this from a position in the image, so the search never needs to
    // reach further, however wide the ramp.
    const auto reach = std::clamp (r, 0, w + h + mw + mh);

    edgeCache = juce::Image (juce::Image::SingleChannel, w, h, false);
    const juce::Image::BitmapData cache (edgeCache, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        std::memset (cache.getLinePointer (y), 255, static_cast<size_t> (w));

    // Covered mask pixels, each row padded on both sides so that the ramp's search needs no bounds test
    // across the row; positions in the image lie at most the image's width beyond the mask's sides.
    const auto pad = std::min (reach, w);
    const auto paddedWidth = mw + 2 * pad;
    std::vector<juce::uint8> covered (static_cast<size_t> (paddedWidth) * static_cast<size_t> (mh), 0);

    {
        const juce::Image::BitmapData mask (maskImage, juce::Image::BitmapData::readOnly);

        for (int my = 0; my < mh; ++my)
        {
            const auto* row = mask.getLinePointer (my);
            auto* coveredRow = covered.data() + static_cast<size_t> (my) * static_cast<size_t> (paddedWidth) +
                               static_cast<size_t> (pad);
            const auto y = my + offY;

            for (int mx = 0; mx < mw; ++mx)
            {
                if (alphaOf (mask.pixelFormat, row + mx * mask.pixelStride) == 0)
                    continue;

                coveredRow[mx] = 1;

                if (const auto x = mx + offX;
                    juce::isPositiveAndBelow (x, w) && juce::isPositiveAndBelow (y, h))
                    cache.getLinePointer (y)[x] = 0;
            }
        }
    }

    if (r > 0)
    {
        // Within each row, the distance to the nearest covered pixel, reach + 1 where there is none
        // within reach. The nearest covered pixel of each row is the nearest in that row of the square
        // around a position, so the square's search shrinks to one look-up per row.
        const auto none = reach + 1;
        std::vector<int> rowDistance (covered.size(), none);

        for (int my = 0; my < mh; ++my)
        {
            const auto* c = covered.data() + static_cast<size_t> (my) * static_cast<size_t> (paddedWidth);
            auto* d = rowDistance.data() + static_cast<size_t> (my) * static_cast<size_t> (paddedWidth);

            for (int i = 0, run = none; i < paddedWidth; ++i)
                d[i] = run = c[i] != 0 ? 0 : std::min (run + 1, none);

            for (int i = paddedWidth - 1, run = none; i >= 0; --i)
                d[i] = std::min (d[i], run = c[i] != 0 ? 0 : std::min (run + 1, none));
        }

        const auto radius = static_cast<float> (r);

        for (int ly = std::max (-reach, -offY); ly < std::min (mh + reach, h - offY); ++ly)
        {
            auto* cacheRow = cache.getLinePointer (ly + offY);
            const auto dyFrom = std::max (-reach, -ly);
            const auto dyTo = std::min (reach, mh - 1 - ly);

            for (int lx = std::max (-reach, -offX); lx < std::min (mw + reach, w - offX); ++lx)
            {
                if (cacheRow[lx + offX] == 0)
                    continue;

                auto nearest = std::numeric_limits<int>::max();
                const auto* column = rowDistance.data() + static_cast<size_t> (lx + pad);

                for (int dy = dyFrom; dy <= dyTo; ++dy)
                {
                    const auto dx = column[static_cast<ptrdiff_t> (ly + dy) * paddedWidth];

                    if (dx <= reach)
                        nearest = std::min (nearest, dx * dx + dy * dy);
                }

                if (nearest == std::numeric_limits<int>::max())
                    continue;

                // The root of the smallest squared distance is the smallest distance.
                const auto d = std::sqrt (static_cast<float> (nearest));

                if (d <= radius)
                    cacheRow[lx + offX] = static_cast<juce::uint8> (static_cast<int> (d / radius * 255.0f));
            }
        }
    }

    edgeCacheValid = true;
    updateLitRegion();
}

void GlowOverlay::updateLitRegion()
{
    litRegion.clear();

    if (!edgeCache.isValid())
        return;

    const juce::Image::BitmapData cache (edgeCache, juce::Image::BitmapData::readOnly);
    const auto w = cache.width;
    const auto h = cache.height;

    // Bands of several rows, each the union of its rows' lit spans: few rectangles, since every one costs
    // the renderer a fill of its own, for few extra pixels.
    constexpr int bandHeight = 8;
    std::vector<juce::uint8> lit (static_cast<size_t> (w));
    std::vector<juce::Rectangle<int>> previousBand, band;

    for (int y0 = 0; y0 < h; y0 += bandHeight)
    {
        const auto y1 = std::min (h, y0 + bandHeight);
        std::fill (lit.begin(), lit.end(), juce::uint8 { 0 });

        for (int y = y0; y < y1; ++y)
        {
            const auto* row = cache.getLinePointer (y);

            for (int x = 0; x < w; ++x)
                lit[static_cast<size_t> (x)] |= row[x] != 0 ? 1 : 0;
        }

        band.clear();

        for (int x = 0; x < w;)
        {
            if (lit[static_cast<size_t> (x)] == 0)
            {
                ++x;
                continue;
            }

            auto end = x;

            while (end < w && lit[static_cast<size_t> (end)] != 0)
                ++end;

            band.push_back ({ x, y0, end - x, y1 - y0 });
            x = end;
        }

        // A band whose spans match the one above extends it.
        if (band.size() == previousBand.size() &&
            std::equal (band.begin(), band.end(), previousBand.begin(),
                        [] (auto a, auto b) { return a.getX() == b.getX() && a.getWidth() == b.getWidth(); }))
        {
            for (auto& r : previousBand)
                r.setBottom (y1);
        }
        else
        {
            for (const auto& r : previousBand)
                litRegion.addWithoutMerging (r);

            std::swap (previousBand, band);
        }
    }

    for (const auto& r : previousBand)
        litRegion.addWithoutMerging (r);
}

bool GlowOverlay::edgeCacheFitsGlowImage() const noexcept
{
    return edgeCacheValid && edgeCache.isValid() && glowImage.isValid() &&
           edgeCache.getWidth() == glowImage.getWidth() && edgeCache.getHeight() == glowImage.getHeight();
}
