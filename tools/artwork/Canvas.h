#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace orvante::artwork
{
// A shape made of pieces that are each filled on their own, so that their union is filled whatever the
// direction of their outlines.
using Shape = std::vector<juce::Path>;

// An ARGB picture with the few effects the artwork needs beyond juce::Graphics: blurred shadows inside
// and outside a shape, and a fine material grain. Drawing coordinates are the picture's pixels divided by
// its scale, so the background (drawn at twice the window's size) is drawn in window pixels. Everything
// here is deterministic: the grain comes from a seeded generator of our own.
class Canvas final
{
public:
    Canvas (int width, int height, float scale);

    const juce::Image& getImage() const noexcept { return image; }
    float getScale() const noexcept { return scale; }

    // Runs painter with a context in drawing coordinates.
    void draw (const std::function<void (juce::Graphics&)>& painter);

    // How much of each pixel the shape covers, as a single-channel picture of the canvas's size.
    juce::Image coverage (const Shape& shape, juce::Point<float> offset = {}) const;
    juce::Image coverage (const juce::Path& path, juce::Point<float> offset = {}) const;

    // Paints colour through a single-channel picture of the canvas's size.
    void paintThrough (const juce::Image& mask, juce::Colour colour, const juce::Path* clip = nullptr);

    // A blurred copy of the shape, offset, in colour, beneath whatever is drawn next.
    void dropShadow (const Shape& shape, juce::Point<float> offset, float blurRadius, juce::Colour colour);
    // Shadow that the shape's rim casts into it, as in a recess lit from the side opposite the offset.
    void innerShadow (const juce::Path& path, juce::Point<float> offset, float blurRadius,
                      juce::Colour colour);

    // Low-contrast grain inside the area: fine noise plus horizontal streaks (brushing) of about
    // streakLength drawing units. amplitude is in 8-bit levels.
    void grain (const juce::Path& area, float amplitude, float streakShare, float streakLength,
                juce::uint32 seed);

    // Gaussian blur of a single-channel picture, sigma in drawing units.
    void blur (juce::Image& singleChannel, float sigma) const;

private:
    juce::Image image;
    float scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Canvas)
};
} // namespace orvante::artwork
