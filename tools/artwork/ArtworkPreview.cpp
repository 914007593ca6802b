/*
 * Composes the whole window into one image at window scale, so the pictures can be looked at in
 * place. The background is shrunk to window size first, then the functions here paint the meter,
 * the target wheel, the push knob and the hover text over it from the fixed dB values below. Glow
 * and outline come last because they lie over the controls; both read the mask's alpha with the
 * mask centred in the window. The functions that clip or move the origin save the graphics state
 * first, so the next one starts in window coordinates again.
 */
#include "ArtworkPreview.h"

#include "ArtworkGeometry.h"
#include "ArtworkPictures.h"

#include <cmath>

namespace orvante::artwork
{
namespace
{
constexpr float targetDb = -31.0f;
constexpr float inputDb = -27.5f;
constexpr float outputDb = -29.0f;
constexpr float zoneWidthDb = 4.0f;
constexpr float pushDb = 4.0f;

void drawTargetWheel (juce::Graphics& g)
{
    const auto h = (float) targetWheel.height;
    // The wheel's height stands for 30 dB, so 185 / 30 = 6.17 pixels per dB.
    const auto k = h / 30.0f;
    juce::Graphics::ScopedSaveState state (g);
    // The clip is given in window coordinates, so it has to come before the origin moves into the
    // wheel; after the move the offset would count twice.
    g.reduceClipRegion (targetWheel.x, targetWheel.y, targetWheel.width, targetWheel.height);
    g.setOrigin (targetWheel.x, targetWheel.y);
    g.setFont (10.0f);
    for (auto c = -120.0f; c <= 50.0f; c += 5.0f)
    {
        // Higher values lie further up: -30 is 1 dB above the target, so y = 92.5 - 6.17 = 86.3.
        // The 20-pixel margin keeps labels that only partly show, such as -15 at y -6.2, and
        // leaves it to the clip to cut them.
        const auto y = h / 2.0f - (c - targetDb) * k;
        if (y < -20.0f || y > h + 20.0f)
            continue;
        const auto n = (int) c;
        g.setColour (juce::Colour (0xff50463c).withAlpha (n % 10 == 0 ? 0.9f : 0.6f));
        g.drawText (juce::String (n), 12, (int) (y - 7.0f), 24, 14, juce::Justification::centredRight, false);
    }
    const auto dy = h / 2.0f - (inputDb - targetDb) * k;
    // This is targetDotX measured from the wheel's left edge, 26 + 20 = 46, so the dot runs in the
    // middle of the channel painted in the background.
    const auto dx = (float) targetWheel.width / 2.0f + 20.0f;
    g.setColour (juce::Colour (0x80ffffff));
    g.fillEllipse (juce::Rectangle<float> (4.5f, 4.5f).withCentre ({ dx, dy }));
    g.setColour (juce::Colour (0x33ffffff));
    g.fillEllipse (juce::Rectangle<float> (7.5f, 7.5f).withCentre ({ dx, dy }));
}

void drawMeter (juce::Graphics& g, const juce::Image& handle)
{
    const auto w = (float) zoneMeter.width;
    const auto h = (float) zoneMeter.height;
    const auto c = h / 2.0f;
    const auto o = w - 21.5f;
    const auto barX = 11.5f + o / 4.0f;
    const auto levelToY = [&] (float db) { return c - (db - targetDb) * h / 30.0f; };
    // The bracket lines count 33 dB to the height where the levels count 30: 2 dB is 11.2 pixels
    // here and 12.3 on the level scale.
    const auto yUpper = c - zoneWidthDb / 2.0f * h / 33.0f;
    const auto yLower = c + zoneWidthDb / 2.0f * h / 33.0f;

    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (zoneMeter.x, zoneMeter.y);
    {
        // The rounded clip is for the bars and lines. It has to end with this block, because the
        // handles start at x 5, left of the clip's edge at 11.5.
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path inner;
        inner.addRoundedRectangle (11.5f, 0.0f, o, h, 24.0f);
        g.reduceClipRegion (inner);
        const auto yIn = levelToY (inputDb);
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        // A bar reaches from the centre to its level in either direction; min and abs keep the
        // height positive for a level below the target too.
        g.fillRect (juce::Rectangle<float> (barX, std::min (yIn, c), o / 2.0f, std::abs (yIn - c)));
        const auto yOut = levelToY (outputDb);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.9f), 11.5f + o / 2.0f, c,
                                                 juce::Colours::white.withAlpha (0.6f), 11.5f + o / 2.0f,
                                                 yOut, false));
        g.fillRect (juce::Rectangle<float> (barX, std::min (yOut, c), o / 2.0f, std::abs (yOut - c)));
        g.setColour (juce::Colour (0x26ffffff));
        g.drawLine (11.5f, yUpper, 11.5f + o, yUpper, 1.0f);
        g.drawLine (11.5f, yLower, 11.5f + o, yLower, 1.0f);
    }
    const auto iw = (float) handle.getWidth();
    const auto ih = (float) handle.getHeight();
    // A 40 x 22 handle is shown 20 x 11. Its top lies 2.5 pixels above the line before the cast,
    // so the lines at 81.3 and 103.7 give 78 and 101.
    for (const auto line : { yUpper, yLower })
        g.drawImage (handle, (int) (25.5f - iw / 2.0f), (int) (line - ih / 4.0f + 3.0f), (int) (iw / 2.0f),
                     (int) (ih / 2.0f), 0, 0, (int) iw, (int) ih);
}

void drawPushWheel (juce::Graphics& g, const juce::Image& knob)
{
    juce::Graphics::ScopedSaveState state (g);
    // The knob covers x 272 to 321 and the wheel ends at 318, so the clip takes 3 pixels off the
    // knob's right side.
    g.reduceClipRegion (pushWheel.x, pushWheel.y, pushWheel.width, pushWheel.height);
    const auto at = pushKnobPosition (pushDb);
    const auto size = pushKnobDrawnSize();
    g.drawImage (knob, at.x, at.y, size.x, size.y, 0, 0, knob.getWidth(), knob.getHeight());
}

void drawHoverText (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawFittedText ("louder +4dB", hoverLine.x, hoverLine.y, hoverLine.width, hoverLine.height,
                      juce::Justification::centred, 2);
}

// The glow overlay's centred light and mouse light at about the height of its opening pulse, with the
// mask's 8-pixel ramp, as the overlay draws it.
void drawGlow (juce::Graphics& g, const juce::Image& mask)
{
    const auto W = (float) window.width;
    const auto H = (float) window.height;
    const auto M = std::max (W, H);
    const juce::Colour outer (0xffffffff), inner (0xfffff5ee);
    juce::Image glow (juce::Image::ARGB, window.width, window.height, true, juce::SoftwareImageType());
    {
        juce::Graphics gg (glow);
        const auto a = 0.6f;
        juce::ColourGradient centred (juce::Colours::white.withAlpha (a), W / 2, H / 2,
                                      outer.withAlpha (0.0f), W / 2 + 0.95f * M, H / 2, true);
        centred.addColour (0.1, juce::Colours::white.withAlpha (0.85f * a));
        centred.addColour (0.25, inner.withAlpha (0.6f * a));
        centred.addColour (0.4, inner.withAlpha (0.35f * a));
        centred.addColour (0.55, outer.withAlpha (0.2f * a));
        centred.addColour (0.7, outer.withAlpha (0.1f * a));
        centred.addColour (1.0, outer.withAlpha (0.05f * a));
        gg.setGradientFill (centred);
        gg.fillAll();
        const auto s = 0.35f;
        // The second light is centred at about (103, 88) and fades out 109.5 pixels from there, a
        // quarter of the window's longer side.
        juce::ColourGradient spot (juce::Colours::white.withAlpha (s), W * 0.25f, H * 0.2f,
                                   outer.withAlpha (0.0f), W * 0.25f + 0.25f * M, H * 0.2f, true);
        spot.addColour (0.15, juce::Colours::white.withAlpha (0.75f * s));
        spot.addColour (0.3, inner.withAlpha (0.45f * s));
        spot.addColour (0.5, outer.withAlpha (0.15f * s));
        spot.addColour (0.7, outer.withAlpha (0.03f * s));
        gg.setGradientFill (spot);
        gg.fillAll();
    }
    const auto offX = (window.width - mask.getWidth()) / 2;
    const auto offY = (window.height - mask.getHeight()) / 2;
    // Takes window pixels. A point off the mask picture counts as uncovered, which lets the search
    // below reach past the picture's edge.
    const auto covered = [&] (int x, int y)
    {
        const auto mx = x - offX;
        const auto my = y - offY;
        return mx >= 0 && my >= 0 && mx < mask.getWidth() && my < mask.getHeight() &&
               mask.getPixelAt (mx, my).getAlpha() > 0;
    };
    const int R = 8;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
        {
            // The distance to the nearest covered pixel. It starts one past the ramp, so a pixel
            // with nothing in reach is skipped and keeps its light. The rectangle test spares
            // pixels far from the mask the 17 x 17 search.
            auto d = (float) (R + 1);
            if (covered (x, y))
                d = 0.0f;
            else if (x >= offX - R && x < offX + mask.getWidth() + R && y >= offY - R &&
                     y < offY + mask.getHeight() + R)
                for (int dy = -R; dy <= R; ++dy)
                    for (int dx = -R; dx <= R; ++dx)
                        if (covered (x + dx, y + dy))
                            d = std::min (d, std::sqrt ((float) (dx * dx + dy * dy)));
            if (d > (float) R)
                continue;
            // On the body d is 0 and the light goes out; 4 pixels away v is 127, about half; at 8
            // it is 255 and the light stays whole.
            const auto v = (int) (d / (float) R * 255.0f);
            auto pixel = glow.getPixelAt (x, y);
            // The cast picks the overload that takes alpha as 0 to 255; the float one expects 0 to
            // 1.
            glow.setPixelAt (x, y, pixel.withAlpha ((juce::uint8) (pixel.getAlpha() * v / 255)));
        }
    g.drawImageAt (glow, 0, 0);
}

void drawMaskOutline (juce::Graphics& g, const juce::Image& mask)
{
    const auto offX = (window.width - mask.getWidth()) / 2;
    const auto offY = (window.height - mask.getHeight()) / 2;
    // An edge pixel is a covered one with at least one of its four neighbours uncovered. Points
    // off the picture count as outside, so the line is also drawn where the silhouette touches the
    // picture's border.
    const auto inside = [&] (int x, int y)
    {
        return x >= 0 && y >= 0 && x < mask.getWidth() && y < mask.getHeight() &&
               mask.getPixelAt (x, y).getAlpha() > 0;
    };
    g.setColour (juce::Colour (0xffff2020));
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
            if (inside (x, y) &&
                !(inside (x - 1, y) && inside (x + 1, y) && inside (x, y - 1) && inside (x, y + 1)))
                g.fillRect (x + offX, y + offY, 1, 1);
}
} // namespace

juce::Image drawPreview (bool glow, bool outline)
{
    const auto background = drawBackground();
    const auto knob = drawPushKnob();
    const auto handle = drawBracketHandle();
    const auto mask = drawGlowMask();

    juce::Image preview (juce::Image::ARGB, window.width, window.height, true, juce::SoftwareImageType());
    juce::Graphics g (preview);
    g.drawImage (background, 0, 0, window.width, window.height, 0, 0, background.getWidth(),
                 background.getHeight());
    drawMeter (g, handle);
    drawTargetWheel (g);
    drawPushWheel (g, knob);
    drawHoverText (g);
    if (glow)
        drawGlow (g, mask);
    if (outline)
        drawMaskOutline (g, mask);
    return preview;
}
} // namespace orvante::artwork
