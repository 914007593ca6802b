#pragma once

#include <juce_graphics/juce_graphics.h>

// The one geometry that all four window pictures are drawn from, in window pixels (413 x 438). The
// rectangles are the editor's layout, so the art lies exactly where the controls draw.
namespace orvante::artwork
{
struct WindowRect
{
    int x, y, width, height;

    constexpr int right() const noexcept { return x + width; }
    constexpr int bottom() const noexcept { return y + height; }
    constexpr float centreX() const noexcept { return (float) x + (float) width * 0.5f; }
    constexpr float centreY() const noexcept { return (float) y + (float) height * 0.5f; }
    juce::Rectangle<float> toFloat() const noexcept
    {
        return { (float) x, (float) y, (float) width, (float) height };
    }
};

constexpr WindowRect window { 0, 0, 413, 438 };

// The controls' bounds.
constexpr WindowRect targetWheel { 96, 141, 52, 185 };
constexpr WindowRect zoneMeter { 153, 141, 111, 185 };
constexpr WindowRect pushWheel { 271, 141, 47, 185 };
constexpr WindowRect hoverLine { 56, 341, 300, 36 };
constexpr WindowRect banner { 10, 5, 393, 50 };

// The logo link's hot area: 186 <= x <= 225 and 23 <= y <= 87, both ends included.
constexpr WindowRect logoArea { 186, 23, 40, 65 };

// The device body: the glow overlay centres the mask picture in the window, so the body is centred too.
constexpr int glowMaskWidth = 325;
constexpr int glowMaskHeight = 386;
constexpr WindowRect deviceBody { (window.width - glowMaskWidth) / 2, (window.height - glowMaskHeight) / 2,
                                  glowMaskWidth, glowMaskHeight };
constexpr float deviceBodyCorner = 22.0f;

// The background, the push knob and the bracket handle are drawn at twice the size they are shown.
constexpr int pictureScale = 2;
constexpr int backgroundWidth = window.width * pictureScale;
constexpr int backgroundHeight = window.height * pictureScale;
constexpr int pushKnobWidth = 99;
constexpr int pushKnobHeight = 47;
constexpr int bracketHandleWidth = 40;
constexpr int bracketHandleHeight = 22;

// The meter clips its bars and bracket lines to a rounded inner area: x from 11.5 to w - 10, full height.
constexpr float meterInnerLeft = 11.5f;
constexpr float meterInnerRightInset = 10.0f;
constexpr float meterInnerCorner = 24.0f;

// The target wheel draws its input dot at x = w/2 + 20, its labels right-aligned at x 36, and puts its
// value at the vertical centre.
constexpr float targetDotX = (float) targetWheel.x + (float) targetWheel.width * 0.5f + 20.0f;
constexpr float targetLabelRight = (float) targetWheel.x + 36.0f;

// The push wheel: -6..12 dB; the knob is drawn at half size, trunc(dw) x trunc(dh), at
// x = trunc((w - dw) / 2 + 2.5) and y = trunc((1 - p) (h - dh + 1) + 2) with p the value's fraction.
constexpr float pushMinDb = -6.0f;
constexpr float pushMaxDb = 12.0f;

// The bracket handle picture is drawn at half size with its top-left corner at (5, line - 2.5) in the
// meter, so a pill in the picture's top rows lies across the line.
constexpr float handleLeftInMeter = 5.0f;
constexpr float handleTopAboveLine = 2.5f;

// Where the drawn elements lie, derived from the rectangles above.
juce::Path deviceBodyPath();
juce::Rectangle<float> meterInnerArea();
juce::Path meterInnerPath();

// Top-left corner of the push knob in the window for a push value, as the wheel places it.
juce::Point<int> pushKnobPosition (float pushDb);
// Size of the push knob as the wheel draws it, in window pixels.
juce::Point<int> pushKnobDrawnSize();
// The y of the push knob's indicator line in the window, without the wheel's truncation.
float pushIndicatorY (float pushDb);
// Where the knob's indicator line lies in the knob picture, in its half-size (window) pixels.
constexpr float pushKnobIndicatorRow = 11.0f;
// Where the knob's grip is centred in the knob picture, in its half-size pixels: the wheel draws the
// picture from x 1 at 49/99 of its size and cuts what passes its right edge, so the grip is centred on
// the wheel's middle, not on the picture's.
constexpr float pushKnobCentreX =
    ((float) pushWheel.width * 0.5f - 1.0f) * (float) pushKnobWidth / (float) (pushKnobWidth / 2) * 0.5f;
// The window x on which the knob's grip is centred as the wheel draws it.
float pushTrackX();
} // namespace orvante::artwork
