#include "tools/artwork/ArtworkGeometry.h"
#include "tools/artwork/ArtworkPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
namespace art = orvante::artwork;

juce::File resourcesFolder()
{
    return juce::File (ORVANTE_RESOURCES_DIR);
}

juce::Image decodePng (const juce::MemoryBlock& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

juce::Image loadCommitted (const char* fileName)
{
    juce::MemoryBlock bytes;
    resourcesFolder().getChildFile (fileName).loadFileAsData (bytes);
    return decodePng (bytes);
}

// What the generator would commit now: drawn, then through the PNG coder as the file went.
juce::Image drawnAsCommitted (const art::Picture& picture)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (picture.draw(), out);
    return decodePng (out.getMemoryBlock());
}

// WCAG relative luminance and contrast ratio.
double luminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a) + 0.05;
    const auto lb = luminance (b) + 0.05;
    return std::max (la, lb) / std::min (la, lb);
}

// The background's pixel under a window position (the picture is at twice the window's size).
juce::Colour backgroundAt (const juce::Image& background, float x, float y)
{
    return background.getPixelAt ((int) std::floor (x * art::pictureScale),
                                  (int) std::floor (y * art::pictureScale));
}

// Signed distance from a point to the rounded rectangle's outline: negative inside.
float distanceToRoundedRect (juce::Rectangle<float> r, float corner, juce::Point<float> p)
{
    const auto qx = std::abs (p.x - r.getCentreX()) - (r.getWidth() * 0.5f - corner);
    const auto qy = std::abs (p.y - r.getCentreY()) - (r.getHeight() * 0.5f - corner);
    const auto outside = std::hypot (std::max (qx, 0.0f), std::max (qy, 0.0f));
    return outside + std::min (std::max (qx, qy), 0.0f) - corner;
}

float distanceToBody (juce::Point<float> windowPoint)
{
    return distanceToRoundedRect (art::deviceBody.toFloat(), art::deviceBodyCorner, windowPoint);
}

struct PictureFile
{
    const char* fileName;
    int width, height;
};

void PrintTo (const PictureFile& file, std::ostream* os)
{
    *os << file.fileName;
}

class CommittedPicture : public testing::TestWithParam<PictureFile>
{
};

// The names the plug-in embeds them by, and the sizes the editor draws them at.
const PictureFile committedPictures[] {
    { "ORVANTE_v2_BG.png", 826, 876 },
    { "push_slider_handle.png", 99, 47 },
    { "main_bracket.png", 40, 22 },
    { "ORVANTE_glow_mask.png", 325, 386 },
};

TEST_P (CommittedPicture, IsAnEightBitRgbaPngOfItsSize)
{
    const auto& expected = GetParam();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (resourcesFolder().getChildFile (expected.fileName).loadFileAsData (bytes))
        << expected.fileName;

    // IHDR: width and height as 32-bit big-endian numbers at 16 and 20, bit depth at 24, colour type at 25.
    ASSERT_GT (bytes.getSize(), 26u);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (b + 12), 4), "IHDR");
    EXPECT_EQ (b[24], 8) << "bit depth";
    EXPECT_EQ (b[25], 6) << "colour type RGBA";

    const auto image = decodePng (bytes);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), expected.width);
    EXPECT_EQ (image.getHeight(), expected.height);
}

// The committed file is what the generator draws from today's geometry. Two levels of tolerance allow for
// last-bit differences of the maths library across builds; moved or recoloured art differs by far more.
TEST_P (CommittedPicture, IsWhatTheGeneratorDrawsNow)
{
    const auto& expected = GetParam();
    const auto* picture =
        std::find_if (art::pictures().begin(), art::pictures().end(),
                      [&] (const art::Picture& p) { return juce::String (p.fileName) == expected.fileName; });
    ASSERT_NE (picture, art::pictures().end()) << expected.fileName;

    const auto committed = loadCommitted (expected.fileName);
    const auto drawn = drawnAsCommitted (*picture);
    ASSERT_TRUE (committed.isValid());
    ASSERT_EQ (drawn.getBounds(), committed.getBounds());

    const juce::Image::BitmapData a (committed, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (drawn, juce::Image::BitmapData::readOnly);
    int differing = 0, largest = 0;
    juce::Point<int> first;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const auto pa = a.getPixelColour (x, y).getPixelARGB();
            const auto pb = b.getPixelColour (x, y).getPixelARGB();
            const auto d = std::max (
                { std::abs (pa.getAlpha() - pb.getAlpha()), std::abs (pa.getRed() - pb.getRed()),
                  std::abs (pa.getGreen() - pb.getGreen()), std::abs (pa.getBlue() - pb.getBlue()) });
            if (d > 2 && differing++ == 0)
                first = { x, y };
            largest = std::max (largest, d);
        }
    EXPECT_EQ (differing, 0) << expected.fileName << ": " << differing << " pixels differ, first at ("
                             << first.x << ", " << first.y << "), by up to " << largest
                             << " levels; regenerate with the orvante-artwork-resources target";
}

INSTANTIATE_TEST_SUITE_P (
    Resources, CommittedPicture, testing::ValuesIn (committedPictures),
    [] (const testing::TestParamInfo<PictureFile>& row) {
        return juce::File::createLegalFileName (row.param.fileName).replaceCharacter ('.', '_').toStdString();
    });

// The geometry is the editor's layout, so the slots lie where the controls draw.
TEST (ArtworkGeometry, IsTheWindowsLayout)
{
    struct Row
    {
        const char* name;
        art::WindowRect actual;
        int x, y, w, h;
    };
    const Row rows[] {
        { "target wheel", art::targetWheel, 96, 141, 52, 185 },
        { "zone meter", art::zoneMeter, 153, 141, 111, 185 },
        { "push wheel", art::pushWheel, 271, 141, 47, 185 },
        { "hover line", art::hoverLine, 56, 341, 300, 36 },
        { "banner", art::banner, 10, 5, 393, 50 },
        { "logo area, 186..225 x 23..87", art::logoArea, 186, 23, 40, 65 },
        { "device body, the mask centred in 413 x 438", art::deviceBody, 44, 26, 325, 386 },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.actual.x, row.x) << row.name;
        EXPECT_EQ (row.actual.y, row.y) << row.name;
        EXPECT_EQ (row.actual.width, row.w) << row.name;
        EXPECT_EQ (row.actual.height, row.h) << row.name;
    }

    // The meter's inner area: x from 11.5 to 101 of the 111-pixel meter.
    EXPECT_EQ (art::meterInnerArea(), juce::Rectangle<float> (153.0f + 11.5f, 141.0f, 89.5f, 185.0f));

    // The 99 x 47 knob drawn as 49 x 23 at x 1 of the wheel, y 164 at -6 dB up to 2 at 12 dB.
    EXPECT_EQ (art::pushKnobDrawnSize(), juce::Point<int> (49, 23));
    EXPECT_EQ (art::pushKnobPosition (-6.0f), juce::Point<int> (271 + 1, 141 + 164));
    EXPECT_EQ (art::pushKnobPosition (12.0f), juce::Point<int> (271 + 1, 141 + 2));
    // The knob's grip, and the slit beneath it, are centred on the wheel.
    EXPECT_NEAR (art::pushTrackX(), 271.0f + 47.0f / 2.0f, 0.25f);
}

// Covered exactly where the body is: every pixel whose centre lies more than a pixel inside the body's
// outline is opaque, every one more than a pixel outside it is transparent.
TEST (GlowMask, IsTheBodysSilhouette)
{
    const auto mask = loadCommitted ("ORVANTE_glow_mask.png");
    ASSERT_TRUE (mask.isValid());

    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
        {
            const juce::Point<float> centre { (float) (art::deviceBody.x + x) + 0.5f,
                                              (float) (art::deviceBody.y + y) + 0.5f };
            const auto d = distanceToBody (centre);
            const auto alpha = mask.getPixelAt (x, y).getAlpha();
            wrongInside += d < -1.0f && alpha != 255 ? 1 : 0;
            wrongOutside += d > 1.0f && alpha != 0 ? 1 : 0;
        }
    EXPECT_EQ (wrongInside, 0);
    EXPECT_EQ (wrongOutside, 0);

    // The body fills the picture: its straight edges lie on the picture's edges.
    EXPECT_EQ (mask.getPixelAt (mask.getWidth() / 2, 0).getAlpha(), 255);
    EXPECT_EQ (mask.getPixelAt (0, mask.getHeight() / 2).getAlpha(), 255);
    EXPECT_EQ (mask.getPixelAt (mask.getWidth() - 1, mask.getHeight() / 2).getAlpha(), 255);
    EXPECT_EQ (mask.getPixelAt (mask.getWidth() / 2, mask.getHeight() - 1).getAlpha(), 255);
    EXPECT_EQ (mask.getPixelAt (0, 0).getAlpha(), 0);
}

// The dark body in the background ends where the mask ends: all along the mask's outline, the background
// a pixel and a quarter inside the body is much darker than a pixel and a quarter outside it, where the
// surround lies (its shadow included).
TEST (Background, BodyEdgeLiesOnTheMasksEdge)
{
    const auto background = loadCommitted ("ORVANTE_v2_BG.png");
    const auto mask = loadCommitted ("ORVANTE_glow_mask.png");
    ASSERT_TRUE (background.isValid());
    ASSERT_TRUE (mask.isValid());

    const auto covered = [&] (int x, int y)
    {
        return x >= 0 && y >= 0 && x < mask.getWidth() && y < mask.getHeight() &&
               mask.getPixelAt (x, y).getAlpha() > 0;
    };
    int edgePixels = 0, failures = 0;
    auto worst = 1000.0;
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
        {
            if (!covered (x, y) ||
                (covered (x - 1, y) && covered (x + 1, y) && covered (x, y - 1) && covered (x, y + 1)))
                continue;
            ++edgePixels;
            const juce::Point<float> p { (float) (art::deviceBody.x + x) + 0.5f,
                                         (float) (art::deviceBody.y + y) + 0.5f };
            // The outline's outward normal, from the distance's gradient.
            const auto e = 0.01f;
            auto normal = juce::Point<float> (distanceToBody (p + juce::Point<float> (e, 0)) -
                                                  distanceToBody (p - juce::Point<float> (e, 0)),
                                              distanceToBody (p + juce::Point<float> (0, e)) -
                                                  distanceToBody (p - juce::Point<float> (0, e)));
            normal /= normal.getDistanceFromOrigin();
            const auto onEdge = p - normal * distanceToBody (p);
            const auto inside =
                backgroundAt (background, onEdge.x - normal.x * 1.25f, onEdge.y - normal.y * 1.25f);
            const auto outside =
                backgroundAt (background, onEdge.x + normal.x * 1.25f, onEdge.y + normal.y * 1.25f);
            const auto ratio = (luminance (outside) + 0.05) / (luminance (inside) + 0.05);
            worst = std::min (worst, ratio);
            failures += ratio < 1.5 ? 1 : 0;
        }
    EXPECT_GT (edgePixels, 1000);
    EXPECT_EQ (failures, 0) << "of " << edgePixels << " edge pixels; lowest surround-to-body ratio " << worst;
}

// What the controls draw stays readable on the art beneath it.
TEST (Background, ControlsDrawOnSurfacesThatSuitThem)
{
    const auto background = loadCommitted ("ORVANTE_v2_BG.png");
    ASSERT_TRUE (background.isValid());

    struct Surface
    {
        const char* name;
        juce::Rectangle<float> area; // window pixels
        juce::Colour ink;            // what the control draws there, over the art
        double minimumContrast;
    };
    // The labels within 10 dB of the wheel's value, 62 px either side of its centre.
    const auto wheelMiddle = juce::Rectangle<float> (108.0f, 141.0f + 92.5f - 68.0f, 24.0f, 136.0f);
    const auto inner = art::meterInnerArea().reduced (8.0f, 30.0f);
    const auto bars = inner.withSizeKeepingCentre (inner.getWidth() / 2.0f, inner.getHeight());
    const auto hoverText = art::hoverLine.toFloat().reduced (12.0f, 8.0f);
    const auto dotTrack = juce::Rectangle<float> (art::targetDotX - 1.0f, 141.0f + 20.0f, 2.0f, 145.0f);
    const Surface surfaces[] {
        // Text on the wheel: WCAG's 4.5 for the 0.9-alpha labels; the 0.6-alpha ones could not reach 3 even
        // on white, so they get two thirds of what white would give them.
        { "target labels at 0.9", wheelMiddle, juce::Colour (0xe650463c), 4.5 },
        { "target labels at 0.6", wheelMiddle, juce::Colour (0x9950463c), 2.0 },
        { "input dot", dotTrack, juce::Colour (0x80ffffff), 3.0 },
        // The faded input bar at full fade and the bracket lines must show on the glass.
        { "input bar", bars, juce::Colour (0x33ffffff), 1.5 },
        { "bracket line", inner, juce::Colour (0x26ffffff), 1.3 },
        // White 12 px bold hover text: WCAG's 7.
        { "hover text", hoverText, juce::Colours::white, 7.0 },
    };

    for (const auto& s : surfaces)
    {
        auto worst = 1000.0;
        for (auto y = s.area.getY(); y < s.area.getBottom(); y += 0.5f)
            for (auto x = s.area.getX(); x < s.area.getRight(); x += 0.5f)
            {
                const auto under = backgroundAt (background, x, y);
                worst = std::min (worst, contrast (under.overlaidWith (s.ink), under));
            }
        EXPECT_GE (worst, s.minimumContrast) << s.name;
    }

    // The hover line's strip is calm: along each row of its text area the art varies by a level or so.
    auto busiest = 0;
    const auto area = hoverText;
    for (auto y = area.getY(); y < area.getBottom(); y += 0.5f)
    {
        int lowest = 255, highest = 0;
        for (auto x = area.getX(); x < area.getRight(); x += 0.5f)
        {
            const auto c = backgroundAt (background, x, y);
            const auto level = (int) std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
            lowest = std::min (lowest, level);
            highest = std::max (highest, level);
        }
        busiest = std::max (busiest, highest - lowest);
    }
    EXPECT_LE (busiest, 3);
}
} // namespace
