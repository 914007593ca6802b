/*
 * Paints the window's backdrop from back to front: the surround, the device body and its face
 * plate, then the logo, seam, legends, slots, hover strip and screws that sit on the plate. The
 * drawing functions share one canvas and work in window pixels, which the canvas scales by two, so
 * half a unit here is one pixel of the picture. Later calls paint over earlier ones, which makes
 * the order in drawBackground part of the result. Positions that must meet a control come from the
 * shared geometry, and raised and sunken parts differ in which edges are lit and which are shaded.
 */
#include "ArtworkGeometry.h"
#include "ArtworkPictures.h"
#include "Canvas.h"
#include "Lettering.h"

#include <cmath>

namespace orvante::artwork
{
namespace
{
using juce::Colour;

// One light for everything, from the top left: highlights on upper-left edges, shadows to the lower right.
const juce::Point<float> shadowDirection { 0.55f, 1.0f };

namespace palette
{
// The Light and Dark pairs are the two ends of gradients that run from an upper-left to a
// lower-right corner; swapping a pair would turn the light around. The colours are opaque, and
// alpha is added where they are used.
const Colour surroundLight { 0xffd0c3b5 };
const Colour surroundDark { 0xffbcac9c };
const Colour bodyLight { 0xff4b423b };
const Colour bodyDark { 0xff2f2823 };
const Colour floor { 0xff231e1a };
const Colour glass { 0xff100e0c };
const Colour ivory { 0xfff0e8de };
const Colour print { 0xffe6dccf };
const Colour copperLight { 0xffd9a77a };
const Colour copperDark { 0xff8c5e3c };
} // namespace palette

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

void fillShape (Canvas& canvas, const Shape& shape, const juce::FillType& fill)
{
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.setFillType (fill);
            // The pieces are filled one after another, so a translucent paint would lie double
            // where two of them overlap.
            for (const auto& piece : shape)
                g.fillPath (piece);
        });
}

juce::FillType linear (Colour from, juce::Point<float> a, Colour to, juce::Point<float> b)
{
    // Both points are in window pixels, not relative to the shape, so the caller passes corners of
    // the box it is filling. The final false makes the gradient linear, not radial.
    return juce::FillType (juce::ColourGradient (from, a, to, b, false));
}

// Printed legend on the body: flat paint with a hair of shadow so it sits on the metal.
void printLegend (Canvas& canvas, const Shape& shape, Colour colour)
{
    // The shadow has to go down before the paint, or it would darken the letters themselves.
    canvas.dropShadow (shape, { 0.0f, 0.5f }, 0.3f, Colour (0x70000000));
    fillShape (canvas, shape, juce::FillType (colour));
}

// A recess in the body: a dark rim where the top edge falls away, a lit lower lip, the floor, and the
// shadow the upper rim casts onto the floor.
void cutRecess (Canvas& canvas, const juce::Path& opening, const juce::FillType& floorFill, float depth)
{
    // The order matters: the light and dark copies are shifted by less than a pixel, and the floor
    // then covers them except for a sliver along the lower-right and upper-left edges. With the
    // floor first, both copies would tint the whole recess.
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.setColour (Colour (0x24ffffff));
            g.fillPath (opening, juce::AffineTransform::translation (0.35f, 0.7f));
            g.setColour (Colour (0x80000000));
            g.fillPath (opening, juce::AffineTransform::translation (-0.3f, -0.5f));
            g.setFillType (floorFill);
            g.fillPath (opening);
        });
    // An inner shadow with a positive offset falls along the upper-left edges. Dark there reads as
    // sunken, which is why raised parts use a light colour with the same sign. A depth of 2 gives
    // an offset of (1.1, 2.0) and a blur of 1.8.
    canvas.innerShadow (opening, shadowDirection * depth, depth * 0.9f, Colour (0xb0000000));
    canvas.innerShadow (opening, shadowDirection * -0.5f, 0.4f, Colour (0x18ffffff));
}

void drawSurround (Canvas& canvas)
{
    const auto bounds = window.toFloat();

    // The picture is opaque to its last pixel: what the surround's edges leave half covered lies on this.
    canvas.draw ([] (juce::Graphics& g) { g.fillAll (palette::surroundDark); });
    fillShape (
        canvas, { roundedRect (bounds, 0.0f) },
        linear (palette::surroundLight, bounds.getTopLeft(), palette::surroundDark, bounds.getBottomRight()));
    canvas.grain (roundedRect (bounds, 0.0f), 1.6f, 0.0f, 1.0f, 0x51f15e2du);

    // Two shadows, a wide soft one for height and a tight one for contact. They belong to the body
    // but are cast here, before drawBody covers the part that lies beneath it.
    const auto body = deviceBodyPath();
    canvas.dropShadow ({ body }, shadowDirection * 7.0f, 9.0f, Colour (0x58000000));
    canvas.dropShadow ({ body }, shadowDirection * 1.6f, 1.6f, Colour (0x60000000));
}

// The face plate, mounted on the chassis a few pixels in from its edge.
constexpr float facePlateInset = 5.0f;

juce::Rectangle<float> facePlateBounds()
{
    return deviceBody.toFloat().reduced (facePlateInset);
}

void drawFacePlate (Canvas& canvas)
{
    const auto box = facePlateBounds();
    // The corner shrinks with the inset, 22 - 5 = 17, so both curves share a centre and the
    // visible strip of chassis stays 5 pixels wide around the corners.
    const auto plate = roundedRect (box, deviceBodyCorner - facePlateInset);
    canvas.dropShadow ({ plate }, shadowDirection * 1.2f, 1.2f, Colour (0xa0000000));
    // A little brighter than the chassis at both ends, so the plate stands out from the
    // same-coloured body around it.
    fillShape (canvas, { plate },
               linear (palette::bodyLight.brighter (0.08f), box.getTopLeft(),
                       palette::bodyDark.brighter (0.05f), box.getBottomRight()));
    canvas.grain (plate, 2.6f, 0.75f, 70.0f, 0x1f83d9abu);
    // Light on the upper-left edge and dark on the lower-right one: the reverse of a recess, so
    // the plate reads as raised.
    canvas.innerShadow (plate, { 0.6f, 0.6f }, 0.5f, Colour (0x38ffffff));
    canvas.innerShadow (plate, { -0.7f, -0.8f }, 0.7f, Colour (0x60000000));
}

void drawBody (Canvas& canvas)
{
    const auto body = deviceBodyPath();
    const auto box = deviceBody.toFloat();
    fillShape (canvas, { body },
               linear (palette::bodyLight, box.getTopLeft(), palette::bodyDark, box.getBottomRight()));
    canvas.grain (body, 2.6f, 0.75f, 70.0f, 0x2545f491u);

    // The bevel: the lit upper-left rim, the shaded lower-right rim, and a hairline edge.
    canvas.innerShadow (body, { 1.0f, 1.0f }, 0.8f, Colour (0x30ffffff));
    canvas.innerShadow (body, { -1.2f, -1.4f }, 1.2f, Colour (0x70000000));
    // A wider, much fainter light than the rim's, which carries the bevel a few pixels into the
    // surface.
    canvas.innerShadow (body, { 3.0f, 3.0f }, 4.0f, Colour (0x0cffffff));
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            // The stroke is centred on the outline, so a quarter of a window pixel falls on either
            // side of it.
            g.setColour (Colour (0x90000000));
            g.strokePath (body, juce::PathStrokeType (0.5f));
        });
}

// The maker's mark, a copper badge: an engraved ring, and inside it a level riding on a wave, the part
// below the wave a shade darker.
struct MakerMark
{
    // Paths in window pixels, meant to be painted in this order. The grooves are outlines ready
    // for filling, not lines to stroke, and reach out to 0.79 of the radius, which leaves a plain
    // copper rim.
    juce::Path disc, lower, grooves;
};

MakerMark makerMark (juce::Point<float> centre, float radius)
{
    MakerMark mark;
    mark.disc.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));

    const auto inner = radius * 0.74f;
    const auto level = radius * 0.04f;
    const auto amplitude = radius * 0.16f;
    // Half the width of the ring's circle at the height of the level, so the wave starts and ends
    // on the ring. For radius 10, inner is 7.4 and level 0.4, which gives 7.39.
    const auto halfChord = std::sqrt (inner * inner - level * level);
    juce::Path wave;
    constexpr int steps = 32;
    for (int i = 0; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        const auto x = centre.x - halfChord + 2.0f * halfChord * t;
        // One full sine period across the chord. As y grows downwards, the minus sign puts the
        // crest in the left half and the trough in the right. The sine is zero at both ends, which
        // leaves them at the level.
        const auto y = centre.y + level - amplitude * std::sin (juce::MathConstants<float>::twoPi * t);
        i == 0 ? wave.startNewSubPath (x, y) : wave.lineTo (x, y);
    }
    mark.lower = wave;
    // Framework angles run clockwise from twelve o'clock.
    const auto rightAngle = std::atan2 (halfChord, -level);
    mark.lower.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, rightAngle,
                              juce::MathConstants<float>::twoPi - rightAngle, false);
    mark.lower.closeSubPath();

    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, 0.0f, juce::MathConstants<float>::twoPi,
                        true);
    ring.closeSubPath();
    const juce::PathStrokeType groove (radius * 0.1f, juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);
    juce::Path ringGroove, waveGroove;
    // Turning the strokes into filled outlines lets drawLogo paint the same grooves twice, once
    // shifted for the light and once in place.
    groove.createStrokedPath (ringGroove, ring);
    groove.createStrokedPath (waveGroove, wave);
    mark.grooves.addPath (ringGroove);
    mark.grooves.addPath (waveGroove);
    return mark;
}

void drawLogo (Canvas& canvas)
{
    // With radius 10 the badge covers y 35 to 55, inside the link's hot area, which begins at y
    // 23.
    const juce::Point<float> centre { logoArea.centreX(), 45.0f };
    const auto radius = 10.0f;
    const auto mark = makerMark (centre, radius);
    const auto box = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    canvas.dropShadow ({ mark.disc }, shadowDirection * 1.0f, 1.0f, Colour (0xc0000000));
    fillShape (canvas, { mark.disc },
               linear (palette::copperLight, box.getTopLeft(), palette::copperDark, box.getBottomRight()));
    canvas.grain (mark.disc, 3.0f, 0.5f, 8.0f, 0x0c0ffee5u);
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.setColour (Colour (0x30000000));
            g.fillPath (mark.lower);
            // Engraved: the groove's far wall catches the light just below it.
            g.setColour (Colour (0x60fff0e0));
            g.fillPath (mark.grooves, juce::AffineTransform::translation (0.25f, 0.35f));
            g.setColour (Colour (0xd0221a14));
            g.fillPath (mark.grooves);
        });
    // The edges come after the engraving so that they lie over it. Light at the upper left and
    // dark at the lower right raise the badge from the plate.
    canvas.innerShadow (mark.disc, { 0.5f, 0.6f }, 0.4f, Colour (0xa0fff4e6));
    canvas.innerShadow (mark.disc, { -0.6f, -0.7f }, 0.6f, Colour (0x90000000));

    const LetterStyle wordmark { 7.0f, 0.17f, 0.55f, 0.36f };
    printLegend (canvas, lettering ("ORVANTE", wordmark, logoArea.centreX(), 61.5f), palette::print);

    const LetterStyle maker { 3.8f, 0.2f, 0.9f, 0.34f };
    printLegend (canvas, lettering ("HALVANE AUDIO", maker, logoArea.centreX(), 73.5f),
                 palette::print.withAlpha (0.7f));
}

// A hairline groove between the maker's header and the controls.
void drawSeam (Canvas& canvas)
{
    const auto plate = facePlateBounds();
    const auto y = 104.0f;
    // From x 63 to 350, 14 pixels short of the plate on both sides, and half a window pixel high,
    // which is one row of the picture. The lit line goes into the row below.
    const auto seam = juce::Rectangle<float> (plate.getX() + 14.0f, y, plate.getWidth() - 28.0f, 0.5f);
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            // Both ends are fully transparent, and the stops at 15 and 85 percent bring the line
            // to full strength, so it fades over about 43 pixels at either end. The ends keep the
            // line's own hue, so only the alpha changes.
            juce::ColourGradient dark (Colour (0x00000000), seam.getX(), y, Colour (0x00000000),
                                       seam.getRight(), y, false);
            dark.addColour (0.15, Colour (0x90000000));
            dark.addColour (0.85, Colour (0x90000000));
            g.setGradientFill (dark);
            g.fillRect (seam);
            juce::ColourGradient lit (Colour (0x00ffffff), seam.getX(), y, Colour (0x00ffffff),
                                      seam.getRight(), y, false);
            lit.addColour (0.15, Colour (0x1cffffff));
            lit.addColour (0.85, Colour (0x1cffffff));
            g.setGradientFill (lit);
            g.fillRect (seam.translated (0.0f, 0.5f));
        });
}

const LetterStyle legendStyle { 4.6f, 0.17f, 0.6f, 0.34f };

void drawLegends (Canvas& canvas)
{
    const auto top = 128.0f;
    printLegend (canvas, lettering ("TARGET", legendStyle, targetWheel.centreX(), top),
                 palette::print.withAlpha (0.8f));
    // Centred over the glass, not over the slot: the glass has unequal margins, so its middle is
    // at 209.25 and the slot's at 208.5.
    printLegend (canvas, lettering ("ZONE", legendStyle, meterInnerArea().getCentreX(), top),
                 palette::print.withAlpha (0.8f));
    printLegend (canvas, lettering ("PUSH", legendStyle, pushWheel.centreX(), top),
                 palette::print.withAlpha (0.8f));
}

// The target wheel: an ivory drum turning in its slot, and beside it a dark channel in which the input
// level's light moves.
void drawTargetSlot (Canvas& canvas)
{
    const auto slot = targetWheel.toFloat();
    const auto opening = roundedRect (slot, 4.0f);
    cutRecess (canvas, opening, juce::FillType (palette::floor), 2.0f);

    const auto channelWidth = 9.0f;
    // Centred on the input dot's x, 142, so the channel runs from 137.5 to 146.5 and the preview's
    // 7.5-pixel halo fits inside it.
    const auto channel = juce::Rectangle<float> (targetDotX - channelWidth * 0.5f, slot.getY() + 2.5f,
                                                 channelWidth, slot.getHeight() - 5.0f);
    // The drum takes what the channel leaves, x 98 to 136. The wheel's labels end at x 132, so
    // they stay on the ivory.
    const auto drum =
        slot.withLeft (slot.getX() + 2.0f).withRight (channel.getX() - 1.5f).reduced (0.0f, 1.0f);

    // The drum's shading: a cylinder lit from above, brightest a little above its middle, with a soft sheen
    // there. It stays light enough for the labels within 10 dB of the value; the ends turn away into the
    // slot.
    juce::ColourGradient cylinder (palette::ivory, 0.0f, drum.getY(), palette::ivory, 0.0f, drum.getBottom(),
                                   false);
    // The constructor's two end colours go, because the loop supplies its own at 0 and 1.
    cylinder.clearColours();
    for (int i = 0; i <= 32; ++i)
    {
        const auto t = (float) i / 32.0f;
        // Zero at t = 0.485, which puts the brightest line just above the middle. The bottom end
        // would reach 1.03 and is held at 1.
        const auto u = std::min (1.0f, std::abs (2.0f * t - 1.0f + 0.03f));
        // The square term dims the drum gently and the eighth power acts near the ends. The
        // brightness is 0.55 at the top and 0.45 at the bottom; 10 dB from the value, about 62
        // pixels off the middle, it is still above 0.9.
        const auto lit = 1.0f - 0.1f * u * u - 0.45f * std::pow (u, 8.0f);
        cylinder.addColour (t, palette::ivory.withMultipliedBrightness (lit));
    }
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.setGradientFill (cylinder);
            g.fillRoundedRectangle (drum, 2.0f);
            juce::ColourGradient sheen (Colour (0x00ffffff), 0.0f, drum.getY() + drum.getHeight() * 0.22f,
                                        Colour (0x00ffffff), 0.0f, drum.getY() + drum.getHeight() * 0.6f,
                                        false);
            // The peak lies at 0.22 + 0.45 * 0.38 = 0.39 of the drum's height. Past its ends a
            // gradient keeps its end colour, here transparent, so the whole drum can be filled
            // without a visible edge.
            sheen.addColour (0.45, Colour (0x30ffffff));
            g.setGradientFill (sheen);
            g.fillRoundedRectangle (drum, 2.0f);
            // The drum's flat ends, slightly shaded against the slot walls.
            juce::ColourGradient sides (Colour (0x30000000), drum.getX(), 0.0f, Colour (0x28000000),
                                        drum.getRight(), 0.0f, false);
            sides.addColour (0.1, Colour (0x00000000));
            sides.addColour (0.9, Colour (0x00000000));
            g.setGradientFill (sides);
            g.fillRoundedRectangle (drum, 2.0f);
        });
    canvas.grain (roundedRect (drum, 2.0f), 1.4f, 0.0f, 1.0f, 0x7a1b0c35u);

    const auto channelPath = roundedRect (channel, channelWidth * 0.5f);
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.setColour (Colour (0xff120f0d));
            g.fillPath (channelPath);
        });
    canvas.innerShadow (channelPath, shadowDirection * 1.2f, 1.2f, Colour (0xc0000000));
    canvas.innerShadow (channelPath, shadowDirection * -0.4f, 0.4f, Colour (0x20ffffff));
    // cutRecess cast its shadow on the floor, but the drum and the channel have been painted over
    // it since. Casting it again over both sets them down inside the slot.
    canvas.innerShadow (opening, shadowDirection * 2.0f, 2.2f, Colour (0x90000000));

    // The reading mark: the wheel's value sits at its vertical centre.
    const auto y = slot.getCentreY();
    juce::Path index;
    // Points right, with its tip 2.6 pixels short of the slot, at y 233.5. It is printed on the
    // plate, outside the area the wheel draws in.
    index.addTriangle (slot.getX() - 7.0f, y - 2.6f, slot.getX() - 7.0f, y + 2.6f, slot.getX() - 2.6f, y);
    printLegend (canvas, { index }, palette::print.withAlpha (0.85f));
}

// The meter: a recessed window, and in it the dark glass whose rounded outline is the meter's own clip.
void drawMeterSlot (Canvas& canvas)
{
    const auto slot = zoneMeter.toFloat();
    const auto opening = roundedRect (slot, 12.0f);
    cutRecess (canvas, opening, juce::FillType (palette::floor), 2.0f);

    const auto inner = meterInnerPath();
    const auto area = meterInnerArea();
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            // The same layering as in cutRecess: both shifted copies have to go before the glass,
            // which leaves only their slivers showing.
            g.setColour (Colour (0x60000000));
            g.fillPath (inner, juce::AffineTransform::translation (-0.4f, -0.5f));
            g.setColour (Colour (0x18ffffff));
            g.fillPath (inner, juce::AffineTransform::translation (0.35f, 0.6f));
            juce::ColourGradient depth (palette::glass, 0.0f, area.getY(), palette::glass.brighter (0.12f),
                                        0.0f, area.getBottom(), false);
            g.setGradientFill (depth);
            g.fillPath (inner);
            // A faint sheen across the glass's upper-left part.
            juce::ColourGradient sheen (Colour (0x16ffffff), area.getX(), area.getY(), Colour (0x00ffffff),
                                        area.getX() + area.getWidth() * 0.6f,
                                        area.getY() + area.getHeight() * 0.45f, false);
            // The gradient runs diagonally and is clear from 60 percent of the width and 45
            // percent of the height onwards, so the lower right of the glass stays dark behind the
            // bars.
            g.setGradientFill (sheen);
            g.fillPath (inner);
        });
    canvas.innerShadow (inner, shadowDirection * 2.0f, 2.4f, Colour (0xa0000000));

    // Marks at the target line, the meter's vertical centre, on the right of the glass.
    const auto y = slot.getCentreY();
    juce::Path mark;
    // Points left at the glass from the 10-pixel strip between it and the slot's right edge: the
    // tip is at x 256.5 and the base at 260.5.
    mark.addTriangle (area.getRight() + 6.5f, y - 2.4f, area.getRight() + 6.5f, y + 2.4f,
                      area.getRight() + 2.5f, y);
    printLegend (canvas, { mark }, palette::print.withAlpha (0.6f));
}

// The push wheel: a fader slot with the knob's travel, ticks every 3 dB at the knob's indicator line.
void drawPushSlot (Canvas& canvas)
{
    const auto slot = pushWheel.toFloat();
    const auto opening = roundedRect (slot, 4.0f);
    cutRecess (canvas, opening, juce::FillType (palette::floor), 2.0f);

    // The highest value has the smallest y: 12 dB lies at about 153.8 and -6 dB at 316.3. Swapping
    // the two would give the slit a negative height.
    const auto top = pushIndicatorY (pushMaxDb);
    const auto bottom = pushIndicatorY (pushMinDb);
    // The slit is 2.6 wide with ends rounded by 1.3, and it reaches 1.3 past both extremes, so the
    // round ends are centred on the outermost indicator positions.
    const auto slit = juce::Rectangle<float> (pushTrackX() - 1.3f, top - 1.3f, 2.6f, bottom - top + 2.6f);
    const auto slitPath = roundedRect (slit, 1.3f);
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            // The slit, with its lit lower lip showing below it.
            g.setColour (Colour (0x1effffff));
            g.fillPath (slitPath, juce::AffineTransform::translation (0.0f, 0.6f));
            g.setColour (Colour (0xff0b0908));
            g.fillPath (slitPath);

            // Seven ticks from -6 to 12, about 27 pixels apart. The integer steps depend on both
            // limits being whole numbers and the range a multiple of 3; otherwise the last tick
            // would miss the top.
            for (int db = (int) pushMinDb; db <= (int) pushMaxDb; db += 3)
            {
                const auto y = pushIndicatorY ((float) db);
                // True for -6, 0, 6 and 12, the values labelled below. The remainder of a negative
                // number works here too: -6 gives 0 and -3 gives -3.
                const auto major = db % 6 == 0;
                const auto length = major ? 11.0f : 7.0f;
                g.setColour (palette::print.withAlpha (major ? 0.7f : 0.38f));
                // The left ticks are pushed right by what they lack in length, so long and short
                // ones end at x 285. Those on the right start at 304, so the ticks line up on the
                // side facing the slit.
                g.fillRect (
                    juce::Rectangle<float> (slot.getX() + 3.0f + (11.0f - length), y - 0.4f, length, 0.8f));
                g.fillRect (juce::Rectangle<float> (slot.getRight() - 3.0f - 11.0f, y - 0.4f, length, 0.8f));
            }
        });

    // The labelled values beside the slot.
    const LetterStyle numbers { 5.0f, 0.16f, 0.22f, 0.34f };
    const auto labelX = slot.getRight() + 11.0f;
    // The list takes its element type from the first entry, so that one spells it out and the
    // others can be bare pairs. The lettering is anchored 2.5 pixels above the tick's y.
    for (const auto& [text, db] : { std::pair<const char*, float> { "+12", pushMaxDb },
                                    { "+6", 6.0f },
                                    { "0", 0.0f },
                                    { "-6", pushMinDb } })
        printLegend (canvas, lettering (text, numbers, labelX, pushIndicatorY (db) - 2.5f),
                     palette::print.withAlpha (0.65f));
}

// The hover line's strip: smooth, dark and quiet under white text.
void drawHoverStrip (Canvas& canvas)
{
    const auto strip = roundedRect (hoverLine.toFloat(), 7.0f);
    const auto box = hoverLine.toFloat();
    // Shallower than the control slots, 1.4 against 2, with a floor that runs evenly from top to
    // bottom and no grain on it.
    cutRecess (canvas, strip,
               linear (Colour (0xff221d19), box.getTopLeft(), Colour (0xff2a241f), box.getBottomLeft()),
               1.4f);
}

void drawScrew (Canvas& canvas, juce::Point<float> centre)
{
    const auto radius = 4.2f;
    juce::Path head;
    head.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    canvas.dropShadow ({ head }, shadowDirection * 0.8f, 0.7f, Colour (0xb0000000));
    // The gradient's two ends are the corners of the square around the head, so the screw is lit
    // from the same side as the rest.
    fillShape (canvas, { head },
               linear (Colour (0xff8e847b), centre - juce::Point<float> (radius, radius), Colour (0xff4c443e),
                       centre + juce::Point<float> (radius, radius)));
    canvas.innerShadow (head, { 0.5f, 0.6f }, 0.4f, Colour (0x70ffffff));

    juce::Path socket;
    const auto r = radius * 0.45f;
    // The turn of 30 degrees gives the hexagon flat sides at top and bottom. Its corners lie 1.89
    // pixels from the centre of a head with radius 4.2.
    socket.addPolygon (centre, 6, r, juce::MathConstants<float>::pi / 6.0f);
    fillShape (canvas, { socket }, juce::FillType (Colour (0xff1c1815)));
    canvas.innerShadow (socket, shadowDirection * 0.6f, 0.5f, Colour (0xc0000000));
}

void drawScrews (Canvas& canvas)
{
    const auto box = deviceBody.toFloat();
    // Measured from the body's edge, so the screws sit 10 pixels inside the face plate. At its
    // rounded corners a head reaches about 14.1 pixels from the corner's centre, within the radius
    // of 17; a smaller inset could push it over the curve.
    const auto inset = 15.0f;
    for (const auto& corner : { box.getTopLeft() + juce::Point<float> (inset, inset),
                                box.getTopRight() + juce::Point<float> (-inset, inset),
                                box.getBottomLeft() + juce::Point<float> (inset, -inset),
                                box.getBottomRight() + juce::Point<float> (-inset, -inset) })
        drawScrew (canvas, corner);
}
} // namespace

juce::Image drawBackground()
{
    // The picture is 826 x 876 pixels, and the factor of 2 lets the functions below keep to the
    // 413 x 438 window.
    Canvas canvas (backgroundWidth, backgroundHeight, (float) pictureScale);
    drawSurround (canvas);
    // The body has to come before the face plate, whose shadow falls on it, and the plate before
    // the parts mounted on it, or it would paint them over.
    drawBody (canvas);
    drawFacePlate (canvas);
    drawLogo (canvas);
    drawSeam (canvas);
    drawLegends (canvas);
    drawTargetSlot (canvas);
    drawMeterSlot (canvas);
    drawPushSlot (canvas);
    drawHoverStrip (canvas);
    drawScrews (canvas);
    return canvas.getImage();
}
} // namespace orvante::artwork
