/*
 * Turns text into filled outlines without using a font. Each character is built in a unit-high box
 * from stroked centre lines, rectangles and slanted quadrilaterals, then scaled by the cap height
 * and set down from left to right. The text is measured first to find its left edge, so measuring
 * and placing must advance by the same widths and tracking. The pieces of a letter overlap on
 * purpose and have to be filled one at a time, as Canvas::coverage does.
 */
#include "Lettering.h"

#include <cmath>

namespace orvante::artwork
{
namespace
{
using Point = juce::Point<float>;

// A corner of a centre line; radius 0 keeps it sharp (mitred).
struct Vertex
{
    Point at;
    // Measured on the centre line; the stroke's outer edge turns half a stroke wider.
    float radius = 0.0f;
};

// Cubic handle length of a quarter circle.
constexpr float kappa = 0.5523f;

// A centre line through the vertices with rounded corners.
juce::Path centreLine (const std::vector<Vertex>& vertices, bool closed)
{
    juce::Path line;
    const auto count = (int) vertices.size();
    // Adds one corner, with the straight run leading to it. Indices wrap round for closed lines;
    // open lines pass only inner vertices, so there the wrap is not reached.
    const auto corner = [&] (int i, bool first)
    {
        const auto& v = vertices[(size_t) ((i + count) % count)];
        const auto previous = vertices[(size_t) ((i - 1 + count) % count)].at;
        const auto next = vertices[(size_t) ((i + 1) % count)].at;
        const auto inLength = previous.getDistanceFrom (v.at);
        const auto outLength = v.at.getDistanceFrom (next);
        // At a right angle the curve starts one radius before the corner. Taking at most half of
        // each leg stops neighbouring curves from overlapping: on a leg of 0.38, two corners of
        // radius 0.3 get 0.19 each.
        const auto t = std::min ({ v.radius, inLength * 0.5f, outLength * 0.5f });
        // Also catches coincident neighbours, whose zero length would otherwise be a divisor
        // below.
        if (t <= 0.0f)
        {
            first ? line.startNewSubPath (v.at) : line.lineTo (v.at);
            return;
        }
        const auto inDirection = (v.at - previous) / inLength;
        const auto outDirection = (next - v.at) / outLength;
        const auto a = v.at - inDirection * t;
        const auto b = v.at + outDirection * t;
        first ? line.startNewSubPath (a) : line.lineTo (a);
        // The handles follow the two legs, so the curve leaves and joins them without a kink.
        line.cubicTo (a + inDirection * (t * kappa), b - outDirection * (t * kappa), b);
    };

    if (closed)
    {
        // The path starts where the first corner's curve begins, so closing it draws the last
        // straight run back to that point.
        for (int i = 0; i < count; ++i)
            corner (i, i == 0);
        line.closeSubPath();
        return line;
    }

    // Ends of an open line stay plain points, and a radius given to them has no effect. At least
    // two vertices are expected.
    line.startNewSubPath (vertices.front().at);
    for (int i = 1; i < count - 1; ++i)
        corner (i, false);
    line.lineTo (vertices.back().at);
    return line;
}

juce::Path stroke (const juce::Path& centre, float width)
{
    // Mitred joins keep radius 0 corners square, and butt ends stop exactly at the last vertex, so
    // an arm drawn to the glyph's width does not stick out past it.
    juce::Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, centre);
    return outline;
}

juce::Path box (float x, float y, float w, float h)
{
    juce::Path p;
    p.addRectangle (x, y, w, h);
    return p;
}

// Points go round the outline in order; swapping two neighbours would make the sides cross.
juce::Path quad (Point a, Point b, Point c, Point d)
{
    juce::Path p;
    p.addQuadrilateral (a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
    return p;
}

// One glyph in units of the cap height, the cap line at y 0 and the baseline at y 1.
struct Glyph
{
    // Leaves out tracking, which the callers add.
    float width = 0.0f;
    Shape pieces;
};

Glyph glyph (juce::juce_wchar letter, float s, float corner)
{
    const auto h = s * 0.5f;      // centre lines sit half a stroke inside the letter's box
    // With s 0.2 and corner 0.3, h is 0.1 and r is 0.2, so the outer edge gets back its 0.3. A
    // corner share no larger than h gives sharp corners.
    const auto r = corner - h;    // corner radius of a centre line
    const auto midBar = 0.5f - h; // top of a middle bar
    const auto slant = s * 1.22f; // horizontal width of a diagonal stroke
    Glyph g;
    auto& p = g.pieces;
    const auto line = [&] (std::vector<Vertex> v, bool closed = false)
    { p.push_back (stroke (centreLine (v, closed), s)); };

    switch (letter)
    {
        case 'A':
        {
            const auto w = g.width = 1.22f;
            p.push_back (quad ({ w * 0.5f - slant * 0.5f, 0 }, { w * 0.5f + slant * 0.5f, 0 }, { slant, 1 },
                               { 0, 1 }));
            p.push_back (quad ({ w * 0.5f - slant * 0.5f, 0 }, { w * 0.5f + slant * 0.5f, 0 }, { w, 1 },
                               { w - slant, 1 }));
            const auto barTop = 0.6f;
            // Centre of the left leg at height y: w / 2 at the cap line, slant / 2 at the
            // baseline. The bar starts at the centre found for its lower edge and is mirrored on
            // the right, so both ends are hidden in the legs. With s 0.2, x0 is about 0.22 and the
            // bar about 0.78 wide.
            const auto legAt = [&] (float y) { return w * 0.5f + (slant * 0.5f - w * 0.5f) * y; };
            const auto x0 = legAt (barTop + s);
            p.push_back (box (x0, barTop, w - 2.0f * x0, s));
            break;
        }
        case 'C':
            g.width = 1.16f;
            // The line runs half a stroke inside the top, left and bottom, so its outer edge
            // touches 0 and 1; the open arms run to the full width.
            line ({ { { g.width, h } }, { { h, h }, r }, { { h, 1 - h }, r }, { { g.width, 1 - h } } });
            break;
        case 'D':
            g.width = 1.2f;
            // Only the right corners have a radius; the left ones stay square, like a stem.
            line (
                { { { h, h } }, { { g.width - h, h }, r }, { { g.width - h, 1 - h }, r }, { { h, 1 - h } } },
                true);
            break;
        case 'E':
            g.width = 0.98f;
            p.push_back (box (0, 0, s, 1));
            p.push_back (box (0, 0, g.width, s));
            p.push_back (box (0, midBar, g.width * 0.88f, s));
            p.push_back (box (0, 1 - s, g.width, s));
            break;
        case 'G':
        {
            const auto w = g.width = 1.2f;
            // After the lower right corner the line climbs to mid-height and turns inwards,
            // sharply, to form the spur.
            line ({ { { w, h } },
                    { { h, h }, r },
                    { { h, 1 - h }, r },
                    { { w - h, 1 - h }, r },
                    { { w - h, 0.5f } },
                    { { w * 0.56f, 0.5f } } });
            break;
        }
        case 'H':
            g.width = 1.14f;
            p.push_back (box (0, 0, s, 1));
            p.push_back (box (g.width - s, 0, s, 1));
            p.push_back (box (0, midBar, g.width, s));
            break;
        case 'I':
            // The only width that follows the stroke weight; the others are fixed shares of the
            // cap height.
            g.width = s;
            p.push_back (box (0, 0, s, 1));
            break;
        case 'L':
            g.width = 0.94f;
            p.push_back (box (0, 0, s, 1));
            p.push_back (box (0, 1 - s, g.width, s));
            break;
        case 'N':
        {
            const auto w = g.width = 1.16f;
            p.push_back (box (0, 0, s, 1));
            p.push_back (box (w - s, 0, s, 1));
            p.push_back (quad ({ 0, 0 }, { slant, 0 }, { w, 1 }, { w - slant, 1 }));
            break;
        }
        case 'O':
        case '0':
            g.width = letter == 'O' ? 1.26f : 1.0f;
            line ({ { { h, h }, r },
                    { { g.width - h, h }, r },
                    { { g.width - h, 1 - h }, r },
                    { { h, 1 - h }, r } },
                  true);
            break;
        case 'P':
        case 'R':
        {
            const auto w = g.width = letter == 'P' ? 1.1f : 1.14f;
            const auto bowl = 0.56f;
            p.push_back (box (0, 0, s, 1));
            // The bowl starts and ends at x 0, inside the stem, so no seam shows. bowl is the
            // centre of its lower bar, and R's leg starts at that bar's top edge to overlap it.
            line ({ { { 0, h } }, { { w - h, h }, r }, { { w - h, bowl }, r * 0.8f }, { { 0, bowl } } });
            if (letter == 'R')
                p.push_back (quad ({ w * 0.42f, bowl - h }, { w * 0.42f + slant, bowl - h }, { w, 1 },
                                   { w - slant, 1 }));
            break;
        }
        case 'S':
        {
            const auto w = g.width = 1.12f;
            // One stroke from top right to bottom left; the middle turns are tighter because only
            // about half the height separates the bars.
            line ({ { { w, h } },
                    { { h, h }, r },
                    { { h, 0.5f }, r * 0.7f },
                    { { w - h, 0.5f }, r * 0.7f },
                    { { w - h, 1 - h }, r },
                    { { 0, 1 - h } } });
            break;
        }
        case 'T':
            g.width = 1.06f;
            p.push_back (box (0, 0, g.width, s));
            p.push_back (box ((g.width - s) * 0.5f, 0, s, 1));
            break;
        case 'U':
            g.width = 1.16f;
            // The ends sit at y 0, not h, because a butt end adds no length and the tops must
            // reach the cap line.
            line (
                { { { h, 0 } }, { { h, 1 - h }, r }, { { g.width - h, 1 - h }, r }, { { g.width - h, 0 } } });
            break;
        case 'V':
        {
            const auto w = g.width = 1.22f;
            p.push_back (quad ({ 0, 0 }, { slant, 0 }, { w * 0.5f + slant * 0.5f, 1 },
                               { w * 0.5f - slant * 0.5f, 1 }));
            p.push_back (quad ({ w - slant, 0 }, { w, 0 }, { w * 0.5f + slant * 0.5f, 1 },
                               { w * 0.5f - slant * 0.5f, 1 }));
            break;
        }
        case 'Z':
        {
            const auto w = g.width = 1.06f;
            p.push_back (box (0, 0, w, s));
            p.push_back (box (0, 1 - s, w, s));
            // The diagonal runs between the bars' centre lines, which hides its flat ends inside
            // them.
            p.push_back (quad ({ w - slant, s * 0.5f }, { w, s * 0.5f }, { slant, 1 - s * 0.5f },
                               { 0, 1 - s * 0.5f }));
            break;
        }
        case '1':
            g.width = 0.5f;
            p.push_back (box (g.width - s, 0, s, 1));
            p.push_back (
                quad ({ 0, 0.2f }, { g.width - s, 0 }, { g.width - s, s * 1.1f }, { 0, 0.2f + s * 1.1f }));
            break;
        case '2':
        {
            const auto w = g.width = 0.98f;
            // Runs from top left to bottom right; the lower left corner has no radius and stays
            // square.
            line ({ { { 0, h } },
                    { { w - h, h }, r },
                    { { w - h, 0.5f }, r * 0.7f },
                    { { h, 0.5f }, r * 0.7f },
                    { { h, 1 - h } },
                    { { w, 1 - h } } });
            break;
        }
        case '6':
        {
            const auto w = g.width = 0.98f;
            // The last vertex lies on the left side's centre line, which closes the loop without a
            // gap.
            line ({ { { w, h } },
                    { { h, h }, r },
                    { { h, 1 - h }, r },
                    { { w - h, 1 - h }, r },
                    { { w - h, 0.5f }, r * 0.7f },
                    { { h, 0.5f } } });
            break;
        }
        case '+':
            g.width = 0.7f;
            p.push_back (box (0, midBar, g.width, s));
            // Both arms are 0.7 long and centred on 0.5, so the upright spans 0.15 to 0.85.
            p.push_back (box ((g.width - s) * 0.5f, 0.5f - g.width * 0.5f, s, g.width));
            break;
        case '-':
            g.width = 0.6f;
            p.push_back (box (0, midBar, g.width, s));
            break;
        default: // space, and anything else stays blank
            // No pieces are added, but the width still moves the next letter along. Lower-case
            // letters end up here too, as the switch matches capitals only.
            g.width = 0.55f;
            break;
    }
    return g;
}
} // namespace

float letteringWidth (const juce::String& text, const LetterStyle& style)
{
    auto units = 0.0f;
    const auto count = text.length();
    // Tracking is left out after the last letter so that centring ignores it. "HI" with weight
    // 0.2, tracking 0.1 and cap height 10 measures (1.14 + 0.1 + 0.2) * 10 = 14.4; empty text
    // measures 0.
    for (int i = 0; i < count; ++i)
        units +=
            glyph (text[i], style.weight, style.cornerShare).width + (i + 1 < count ? style.tracking : 0.0f);
    return units * style.capHeight;
}

Shape lettering (const juce::String& text, const LetterStyle& style, float centreX, float top)
{
    Shape shape;
    auto x = centreX - letteringWidth (text, style) * 0.5f;
    for (int i = 0; i < text.length(); ++i)
    {
        auto g = glyph (text[i], style.weight, style.cornerShare);
        // Scaling comes first, so x and top stay in drawing units.
        const auto placement = juce::AffineTransform::scale (style.capHeight).translated (x, top);
        for (auto& piece : g.pieces)
        {
            piece.applyTransform (placement);
            shape.push_back (std::move (piece));
        }
        x += (g.width + style.tracking) * style.capHeight;
    }
    return shape;
}
} // namespace orvante::artwork
