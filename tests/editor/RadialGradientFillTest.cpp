/*
 * Paints each gradient with RadialGradientFill and with the framework and compares the two images.
 * The cases come from two lists, the gradients the glow uses and random ones, and each is tried in
 * two ways: blended over a random picture, and onto a cleared image from table entries computed
 * beforehand. The names of differing cases are collected, so a test passes on an empty list. The
 * last test checks what makes keeping such entries possible: the geometry stays the same when only
 * the colours change.
 */
#include "editor/RadialGradientFill.h"
#include "helpers/GlowFixtures.h"
#include "helpers/GlowReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The fill must give exactly the bytes of the framework's own gradient fill (Graphics::setGradientFill and
// fillRect in an untransformed context), which is the reference form here.

namespace
{
juce::Image frameworkFill (const juce::Image& start, const juce::ColourGradient& gradient,
                           juce::Rectangle<int> area)
{
    // A juce::Image is a handle to shared pixels, so filling start itself would also change the
    // picture that the other fill begins from.
    auto image = start.createCopy();
    juce::Graphics g (image);
    g.setGradientFill (gradient);
    g.fillRect (area);
    return image;
}

juce::Image ownFill (const juce::Image& start, const juce::ColourGradient& gradient,
                     juce::Rectangle<int> area)
{
    auto image = start.createCopy();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // The fill writes straight into the bitmap, so the area is cut to the image first. The
    // framework's fillRect does its own clipping.
    RadialGradientFill (gradient).fill (data, area.getIntersection (image.getBounds()));
    return image;
}

// Onto a cleared image, with the entries worked out beforehand over the whole image.
juce::Image ownFillFromEntries (int width, int height, const juce::ColourGradient& gradient,
                                juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    const RadialGradientFill fill (gradient);
    // One entry per pixel in rows of width, pixel (x, y) at y * width + x. The table covers the
    // whole image even if the area is smaller, and the fill is given the row length to find its
    // place.
    std::vector<juce::uint16> entries (static_cast<size_t> (width) * static_cast<size_t> (height));

    for (auto y = 0; y < height; ++y)
        for (auto x = 0; x < width; ++x)
            entries[static_cast<size_t> (y * width + x)] = static_cast<juce::uint16> (
                fill.getGeometry().entryAt (x, fill.getGeometry().dySquaredAt (y)));

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    fill.fillTransparent (data, area.getIntersection (image.getBounds()), entries.data(), width);
    return image;
}

// Random opaque and translucent content, for the blend.
juce::Image randomPicture (int width, int height, juce::Random& random)
{
    // Not cleared, because the loops below set every pixel.
    juce::Image image (juce::Image::ARGB, width, height, false);

    for (auto y = 0; y < height; ++y)
        for (auto x = 0; x < width; ++x)
            image.setPixelAt (
                x, y,
                juce::Colour (static_cast<juce::uint32> (random.nextInt()))
                    .withAlpha (static_cast<juce::uint8> (random.nextBool() ? 255 : random.nextInt (256))));

    return image;
}

juce::Colour randomColour (juce::Random& random)
{
    return juce::Colour (static_cast<juce::uint32> (random.nextInt()));
}

// One comparison: the image size, the gradient and the part to fill. The name is what a failure
// prints.
struct Case
{
    std::string name;
    int width, height;
    juce::ColourGradient gradient;
    juce::Rectangle<int> area;
};

std::vector<Case> glowCases()
{
    const auto config = glowfixtures::editorConfig();
    std::vector<Case> cases;
    // Besides larger windows the sizes include a single pixel and a flat strip, where the
    // gradient's centre and radius are most likely to land on an edge.
    const struct
    {
        int width, height;
    } sizes[] = { { 413, 438 }, { 398, 421 }, { 620, 657 }, { 41, 41 }, { 1, 1 }, { 300, 17 } };
    const float levels[] = { 0.0011f, 0.0175f, 0.05f, 0.275f, 0.348f, 0.607f, 0.85f, 1.0f, 1.3f };
    const juce::Point<float> centres[] = { { 0.5f, 0.5f }, { 0.3f, 0.6f },   { 0.0f, 0.0f },
                                           { 1.0f, 1.0f }, { 0.97f, 0.05f }, { 0.123f, 0.877f } };

    for (const auto& size : sizes)
    {
        const auto whole = juce::Rectangle<int> (size.width, size.height);

        for (const auto level : levels)
        {
            // The level goes into the name as ten-thousandths, so 0.0175 becomes 175 and the
            // smallest level, 0.0011, still shows as 11.
            const auto tag = std::to_string (size.width) + "x" + std::to_string (size.height) + "_" +
                             std::to_string (juce::roundToInt (level * 10000.0f));
            cases.push_back ({ "Centred" + tag, size.width, size.height,
                               reference::centredGlow (config, level, size.width, size.height), whole });

            for (const auto& c : centres)
                cases.push_back ({ "Spot" + tag + "_at" + std::to_string (juce::roundToInt (c.x * 1000.0f)) +
                                       "_" + std::to_string (juce::roundToInt (c.y * 1000.0f)),
                                   size.width, size.height,
                                   reference::spot (config, level, c, size.width, size.height), whole });
        }
    }

    return cases;
}

// Any colours, stops, centres (also outside the image), radii (also zero and fractional) and areas.
std::vector<Case> randomCases()
{
    // A fixed seed gives the same 300 cases in each run, so a name such as Random17 can be found
    // again.
    juce::Random random (20261226);
    std::vector<Case> cases;

    for (auto i = 0; i < 300; ++i)
    {
        const auto width = 1 + random.nextInt (200);
        const auto height = 1 + random.nextInt (200);
        // Runs from -0.3 to 1.3 times the width, which puts some centres outside the image on
        // either side.
        const auto cx = (random.nextFloat() * 1.6f - 0.3f) * static_cast<float> (width);
        const auto cy = (random.nextFloat() * 1.6f - 0.3f) * static_cast<float> (height);
        // Every fiftieth case, starting with the first, has radius 0, so both gradient points
        // coincide; chance alone would hardly produce that.
        const auto radius =
            i % 50 == 0 ? 0.0f : random.nextFloat() * 1.5f * static_cast<float> (width + height);
        const auto angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
        juce::ColourGradient gradient (randomColour (random), cx, cy, randomColour (random),
                                       cx + radius * std::cos (angle), cy + radius * std::sin (angle), true);

        // Adds 0 to 7 stops between the two end colours, at positions in no particular order.
        for (auto stops = random.nextInt (8); --stops >= 0;)
            gradient.addColour (random.nextDouble(), randomColour (random));

        const auto x = random.nextInt (width);
        const auto y = random.nextInt (height);
        // The area starts inside the image, is at least 1 px wide and high, and never reaches past
        // the edge: with width 10 and x 7 it is 1 to 3 px wide.
        cases.push_back ({ "Random" + std::to_string (i),
                           width,
                           height,
                           gradient,
                           { x, y, 1 + random.nextInt (width - x), 1 + random.nextInt (height - y) } });
    }

    return cases;
}

// The names of the cases whose pixels differ from the framework's, over a picture and, from kept
// entries, onto a cleared image.
std::vector<std::string> mismatches (const std::vector<Case>& cases)
{
    std::vector<std::string> names;

    for (const auto& c : cases)
    {
        // The seed depends on the size alone, 413438 for 413 x 438, so a case's picture does not
        // depend on its place in the list.
        juce::Random random (c.width * 1000 + c.height);
        const auto picture = randomPicture (c.width, c.height, random);
        const juce::Image cleared (juce::Image::ARGB, c.width, c.height, true);

        if (!reference::sameBytes (ownFill (picture, c.gradient, c.area),
                                   frameworkFill (picture, c.gradient, c.area)))
            names.push_back (c.name + " over a picture");

        if (!reference::sameBytes (ownFillFromEntries (c.width, c.height, c.gradient, c.area),
                                   frameworkFill (cleared, c.gradient, c.area)))
            names.push_back (c.name + " from kept entries");
    }

    return names;
}
} // namespace

TEST (RadialGradientFill, GivesTheFrameworksPixelsForTheGlowsGradients)
{
    const auto cases = glowCases();
    // 6 sizes times 9 levels times 7 gradients, one centred and six spots. Without this check an
    // empty list would pass the comparison below.
    ASSERT_EQ (cases.size(), 378u);
    EXPECT_EQ (mismatches (cases), std::vector<std::string>());
}

TEST (RadialGradientFill, GivesTheFrameworksPixelsForAnyRadialGradient)
{
    EXPECT_EQ (mismatches (randomCases()), std::vector<std::string>());
}

TEST (RadialGradientFillGeometry, SameForTheSameCentreRadiusAndTableWhateverTheColours)
{
    const auto config = glowfixtures::editorConfig();
    const RadialGradientFill dim (reference::centredGlow (config, 0.05f, 413, 438));
    const RadialGradientFill bright (reference::centredGlow (config, 0.85f, 413, 438));
    const RadialGradientFill otherSize (reference::centredGlow (config, 0.85f, 398, 421));

    // The level changes colours but neither centre nor radius, so entries computed for one level
    // serve another. A different size moves both and needs new entries.
    EXPECT_TRUE (dim.getGeometry() == bright.getGeometry());
    EXPECT_TRUE (dim.getGeometry() != otherSize.getGeometry());
}
