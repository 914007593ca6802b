/*
 * Paints artwork effects into one software-rendered ARGB image. A shadow starts as a
 * single-channel mask of the shape, which is blurred with box passes and then serves as a stencil
 * for a flat colour; grain instead shifts the image's own pixels in place. Each effect works on
 * what the image already holds, so a drop shadow has to come before the shape's own fill, and
 * inner shadows and grain after it. Offsets and blur sizes arrive in drawing units and are scaled
 * here, while masks are already in pixels.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace orvante::artwork
{
namespace
{
// xorshift32: the same numbers on every machine and every framework version.
class Noise
{
public:
    // Zero is a fixed point of the shifts and exclusive-ors in next(), so a zero seed would repeat
    // one number for ever; a non-zero constant replaces it.
    explicit Noise (juce::uint32 seed)
        : state (seed == 0 ? 0x9e3779b9u : seed)
    {
    }

    // Uniform in [-1, 1).
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the top 24 bits, which a float holds exactly: 0 gives -1 and 16777215 gives just
        // under 1.
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }

private:
    juce::uint32 state;
};

// Three box passes approximate a Gaussian; widths from the usual sigma matching.
std::array<int, 3> boxRadii (float sigma)
{
    const auto ideal = std::sqrt (12.0f * sigma * sigma / 3.0f + 1.0f);
    auto lower = (int) std::floor (ideal);
    // Widths must be odd so that a box has a centre pixel and the blur does not shift the picture.
    if (lower % 2 == 0)
        --lower;
    const auto upper = lower + 2;
    // m is how many of the three passes take the narrower width. For sigma 2, ideal is 4.12, so
    // lower is 3 and upper 5; m rounds from 1.5 to 2 and the radii are 1, 1 and 2.
    const auto m =
        std::round ((12.0f * sigma * sigma - 3.0f * (float) (lower * lower) - 12.0f * (float) lower - 9.0f) /
                    (-4.0f * (float) lower - 4.0f));
    std::array<int, 3> radii {};
    for (int i = 0; i < 3; ++i)
        radii[(size_t) i] = ((float) i < m ? lower : upper) / 2;
    return radii;
}

// One box pass along a line of n values spaced stride apart, with the edges held.
void boxPass (float* values, int n, int stride, int radius, std::vector<float>& scratch)
{
    if (radius <= 0 || n <= 1)
        return;
    // The input is copied first because results overwrite values that later windows still need.
    scratch.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        scratch[(size_t) i] = values[i * stride];

    const auto at = [&] (int i) { return scratch[(size_t) juce::jlimit (0, n - 1, i)]; };
    const auto norm = 1.0f / (float) (2 * radius + 1);
    auto sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
        sum += at (i);
    for (int i = 0; i < n; ++i)
    {
        values[i * stride] = sum * norm;
        // Slides the window one step, so the cost does not grow with the radius. Values 0, 3, 6
        // with radius 1 give sums 3, 9, 15 and results 1, 3, 5.
        sum += at (i + radius + 1) - at (i - radius);
    }
}
} // namespace

Canvas::Canvas (int width, int height, float scaleToUse)
    : image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType())
    , scale (scaleToUse)
{
}

void Canvas::draw (const std::function<void (juce::Graphics&)>& painter)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
}

juce::Image Canvas::coverage (const Shape& shape, juce::Point<float> offset) const
{
    juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g (mask);
    // The offset is applied before the scale, which keeps it in drawing units: at scale 2, an
    // offset of 0.5 moves the mask one pixel.
    g.addTransform (juce::AffineTransform::translation (offset).scaled (scale));
    g.setColour (juce::Colours::white);
    for (const auto& piece : shape)
        g.fillPath (piece);
    return mask;
}

juce::Image Canvas::coverage (const juce::Path& path, juce::Point<float> offset) const
{
    return coverage (Shape { path }, offset);
}

void Canvas::paintThrough (const juce::Image& mask, juce::Colour colour, const juce::Path* clip)
{
    juce::Graphics g (image);
    if (clip != nullptr)
        g.reduceClipRegion (*clip, juce::AffineTransform::scale (scale));
    g.setColour (colour);
    // The mask is in pixels, so this context has no transform and only the clip path is scaled.
    // The final true fills the mask's alpha with the current colour.
    g.drawImageAt (mask, 0, 0, true);
}

void Canvas::dropShadow (const Shape& shape, juce::Point<float> offset, float blurRadius, juce::Colour colour)
{
    auto mask = coverage (shape, offset);
    blur (mask, blurRadius);
    paintThrough (mask, colour);
}

void Canvas::innerShadow (const juce::Path& path, juce::Point<float> offset, float blurRadius,
                          juce::Colour colour)
{
    // The outside of the shape, moved by the offset, blurred and seen through the shape.
    auto outside = coverage (path, offset);
    {
        // The block ends this pixel access before blur opens its own on the same picture.
        juce::Image::BitmapData data (outside, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
        {
            auto* row = data.getLinePointer (y);
            for (int x = 0; x < data.width; ++x)
                row[x] = (juce::uint8) (255 - row[x]);
        }
    }
    blur (outside, blurRadius);
    paintThrough (outside, colour, &path);
}

void Canvas::grain (const juce::Path& area, float amplitude, float streakShare, float streakLength,
                    juce::uint32 seed)
{
    const auto mask = coverage (area);
    const juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    Noise noise (seed);
    const auto width = data.width;
    const auto streakRadius = std::max (1, (int) (streakLength * scale * 0.5f));
    // A box of 2r + 1 uniform values has a standard deviation sqrt(2r + 1) times smaller; one pass of
    // three keeps the streaks soft-ended.
    const auto streakGain = std::sqrt ((float) (2 * streakRadius + 1)) * 1.4f;
    std::vector<float> fine ((size_t) width), streak ((size_t) width), scratch;

    for (int y = 0; y < data.height; ++y)
    {
        // Both values are drawn for the whole row, masked or not, so the pattern depends on the
        // seed and the picture's size but not on the area.
        for (int x = 0; x < width; ++x)
        {
            fine[(size_t) x] = noise.next();
            streak[(size_t) x] = noise.next();
        }
        const auto rowTone = noise.next() * 0.35f;
        for (int pass = 0; pass < 2; ++pass)
            boxPass (streak.data(), width, 1, streakRadius, scratch);

        const auto* maskRow = maskData.getLinePointer (y);
        for (int x = 0; x < width; ++x)
        {
            if (maskRow[x] == 0)
                continue;
            const auto value = (1.0f - streakShare) * fine[(size_t) x] +
                               streakShare * (streak[(size_t) x] * streakGain + rowTone);
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            const auto alpha = (float) pixel->getAlpha();
            // Channels are premultiplied, so the shift shrinks with alpha and the result is held
            // between 0 and alpha; fully transparent pixels stay clear.
            const auto delta = value * amplitude * (float) maskRow[x] / 255.0f * alpha / 255.0f;
            const auto shift = [delta, alpha] (juce::uint8 channel)
            { return (juce::uint8) juce::jlimit (0.0f, alpha, std::round ((float) channel + delta)); };
            pixel->setARGB (pixel->getAlpha(), shift (pixel->getRed()), shift (pixel->getGreen()),
                            shift (pixel->getBlue()));
        }
    }
}

void Canvas::blur (juce::Image& singleChannel, float sigma) const
{
    const auto sigmaPixels = sigma * scale;
    if (sigmaPixels < 0.3f)
        return;

    juce::Image::BitmapData data (singleChannel, juce::Image::BitmapData::readWrite);
    const auto w = data.width;
    const auto h = data.height;
    // Passes run on floats, so rounding to 8 bits happens once, at the end.
    std::vector<float> values ((size_t) (w * h)), scratch;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values[(size_t) (y * w + x)] = (float) data.getLinePointer (y)[x];

    for (const auto radius : boxRadii (sigmaPixels))
    {
        for (int y = 0; y < h; ++y)
            boxPass (values.data() + y * w, w, 1, radius, scratch);
        // A stride of w walks down a column of the row-by-row buffer.
        for (int x = 0; x < w; ++x)
            boxPass (values.data() + x, h, w, radius, scratch);
    }

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.getLinePointer (y)[x] =
                (juce::uint8) juce::jlimit (0.0f, 255.0f, std::round (values[(size_t) (y * w + x)]));
}
} // namespace orvante::artwork
