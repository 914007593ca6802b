/*
 * Works out the glow in plain, slow steps that a faster implementation can be compared with. One
 * path lays the two gradients over each other on a transparent image; the other turns a mask into
 * a cache of alpha factors and multiplies a glow by it. The cache is the link between the two: 0
 * removes the glow, 255 leaves it alone, and values between fade it near the mask's edge. The byte
 * comparison then tells whether two results agree exactly.
 */
#include "GlowReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reference
{
juce::Image edgeCache (const juce::Image& mask, int w, int h, int r)
{
    juce::Image cache (juce::Image::SingleChannel, w, h, false);
    // The image is created uncleared, so this fill is what gives pixels beyond the ramp their
    // value of 255.
    cache.clear (cache.getBounds(), juce::Colours::white);

    const auto mw = mask.getWidth();
    const auto mh = mask.getHeight();
    const auto offX = (w - mw) / 2;
    const auto offY = (h - mh) / 2;
    // Even the faintest alpha counts as covered, so soft edge pixels belong to the body. Positions
    // outside the mask count as uncovered, which lets the search below run past its borders.
    const auto covered = [&] (int x, int y)
    { return x >= 0 && x < mw && y >= 0 && y < mh && mask.getPixelAt (x, y).getAlpha() > 0; };
    const auto inside = [&] (int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; };

    // Has to finish before the ramp is computed, because the second pass recognises the body by
    // these zeros and skips it.
    for (auto my = 0; my < mh; ++my)
        for (auto mx = 0; mx < mw; ++mx)
            if (covered (mx, my) && inside (mx + offX, my + offY))
                cache.setPixelAt (mx + offX, my + offY, juce::Colours::transparentBlack);

    // Goes r pixels beyond the mask on each side, as far as the ramp can reach.
    for (auto ly = -r; ly < mh + r; ++ly)
    {
        for (auto lx = -r; lx < mw + r; ++lx)
        {
            const auto x = lx + offX;
            const auto y = ly + offY;

            if (!inside (x, y) || cache.getPixelAt (x, y).getAlpha() == 0)
                continue;

            // Starts above r to mean that nothing was found. The square's corners are also too
            // far: with r = 4, an offset of 3 and 3 is 4.24 away and leaves the pixel at 255.
            auto d = static_cast<float> (r + 1);

            for (auto dy = -r; dy <= r; ++dy)
                for (auto dx = -r; dx <= r; ++dx)
                    if (covered (lx + dx, ly + dy))
                        d = std::min (d, std::sqrt (static_cast<float> (dx * dx + dy * dy)));

            // The ramp is cut to a whole number: a distance of 1 with r = 4 gives 63.75, stored as
            // 63. With r = 0 no pixel gets here, so nothing is divided by zero.
            if (d <= static_cast<float> (r))
                cache.setPixelAt (x, y,
                                  juce::Colour::fromRGBA (0, 0, 0,
                                                          static_cast<juce::uint8> (static_cast<int> (
                                                              d / static_cast<float> (r) * 255.0f))));
        }
    }

    return cache;
}

void applyMask (juce::Image& glow, const juce::Image& cache)
{
    for (auto y = 0; y < glow.getHeight(); ++y)
    {
        for (auto x = 0; x < glow.getWidth(); ++x)
        {
            const auto v = static_cast<int> (cache.getPixelAt (x, y).getAlpha());

            // Leaves the pixel's bytes untouched; reading and writing it back through an
            // unpremultiplied colour could change its rounding.
            if (v == 255)
                continue;

            if (v == 0)
            {
                glow.setPixelAt (x, y, juce::Colours::transparentBlack);
                continue;
            }

            const auto colour = glow.getPixelAt (x, y);
            // Integer division rounds down: an alpha of 200 with a factor of 63 becomes 12600 /
            // 255 = 49.
            glow.setPixelAt (x, y, colour.withAlpha (static_cast<juce::uint8> (colour.getAlpha() * v / 255)));
        }
    }
}

// Replaces the colour's own alpha, and clamps first because withAlpha expects a fraction from 0 to
// 1.
static juce::Colour stop (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::ColourGradient centredGlow (const GlowConfig& config, float a, int width, int height)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The longer side sets the radius, so the glow stays circular in an oblong image. At 325 x 386
    // it is 0.95 * 386 = 366.7 pixels.
    const auto m = std::max (w, h);
    juce::ColourGradient gradient (stop (juce::Colours::white, a), w / 2.0f, h / 2.0f,
                                   config.outerColour.withAlpha (0.0f), w / 2.0f + 0.95f * m, h / 2.0f, true);
    gradient.addColour (0.1, stop (juce::Colours::white, 0.85f * a));
    gradient.addColour (0.25, stop (config.innerColour, 0.6f * a));
    gradient.addColour (0.4, stop (config.innerColour, 0.35f * a));
    gradient.addColour (0.55, stop (config.outerColour, 0.2f * a));
    gradient.addColour (0.7, stop (config.outerColour, 0.1f * a));
    gradient.addColour (1.0, stop (config.outerColour, 0.05f * a));
    return gradient;
}

juce::ColourGradient spot (const GlowConfig& config, float s, juce::Point<float> centre, int width,
                           int height)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto m = std::max (w, h);
    // Turns fractions into pixels: a centre of 0.25, 0.5 in a 200 x 100 image lies at 50, 50.
    const auto x = w * centre.x;
    const auto y = h * centre.y;
    juce::ColourGradient gradient (stop (juce::Colours::white, s), x, y, config.outerColour.withAlpha (0.0f),
                                   x + config.radiusFraction * m, y, true);
    gradient.addColour (0.15, stop (juce::Colours::white, 0.75f * s));
    gradient.addColour (0.3, stop (config.innerColour, 0.45f * s));
    gradient.addColour (0.5, stop (config.outerColour, 0.15f * s));
    gradient.addColour (0.7, stop (config.outerColour, 0.03f * s));
    return gradient;
}

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    // Compares only the pixels of each row, since padding up to the line stride may differ between
    // equal images.
    for (auto y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         static_cast<size_t> (da.width * da.pixelStride)) != 0)
            return false;

    return true;
}

// Both layers over the whole image.
juce::Image renderGlow (const GlowConfig& config, float a, float s, juce::Point<float> centre, int width,
                        int height)
{
    juce::Image glow (juce::Image::ARGB, width, height, true);
    juce::Graphics g (glow);
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    if (a > 0.001f)
    {
        g.setGradientFill (centredGlow (config, a, width, height));
        g.fillRect (0.0f, 0.0f, w, h);
    }

    // Drawn second, so the spot blends over the centred glow; swapping the layers would change the
    // pixels.
    if (s > 0.001f)
    {
        g.setGradientFill (spot (config, s, centre, width, height));
        g.fillRect (0.0f, 0.0f, w, h);
    }

    return glow;
}
} // namespace reference
