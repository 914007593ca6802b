#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// A radial gradient blended into rectangles of an ARGB image, pixel for pixel as juce::Graphics fills them
// with setGradientFill and fillRect in an untransformed context of the framework's software renderer: the
// same opacity step, half-pixel shift and lookup table (ColourGradient::createLookupTable), the same
// double-precision distance with its rounding and clamp of the table index, and PixelARGB::blend. The
// framework's fill works out every pixel's entry again on every fill; the glow fills at 30 frames a
// second, and its centred gradient keeps its entries from one frame to the next.
class RadialGradientFill final
{
public:
    // Where the table's entries fall on the pixels: the same for gradients with the same centre, radius
    // and number of entries, whatever their colours.
    struct Geometry
    {
        double centreX = 0.0;
        double centreY = 0.0;
        double maxDistanceSquared = 0.0;
        double entriesPerPixel = 0.0;
        int lastEntry = 0;

        bool operator== (const Geometry& other) const noexcept;
        bool operator!= (const Geometry& other) const noexcept { return !(*this == other); }

        // The table entry that the renderer takes for a pixel of column x in a row at dySquared, the
        // squared distance of the row from the centre.
        int entryAt (int x, double dySquared) const noexcept
        {
            auto distanceSquared = x - centreX;
            distanceSquared *= distanceSquared;
            distanceSquared += dySquared;

            return distanceSquared >= maxDistanceSquared
                       ? lastEntry
                       : juce::roundToInt (std::sqrt (distanceSquared) * entriesPerPixel);
        }

        double dySquaredAt (int y) const noexcept
        {
            const auto dy = y - centreY;
            return dy * dy;
        }
    };

    explicit RadialGradientFill (const juce::ColourGradient& gradient);

    const Geometry& getGeometry() const noexcept { return geometry; }

    // Blends the gradient into every pixel of the area, which must lie inside the image.
    void fill (const juce::Image::BitmapData& destination, juce::Rectangle<int> area) const noexcept;

    // The same for an area that is still transparent black, with each pixel's entry taken from a table
    // of the image's size that entryAt of this geometry has filled (row by row, rowLength apart): blending
    // onto transparent black leaves exactly the source colour.
    void fillTransparent (const juce::Image::BitmapData& destination, juce::Rectangle<int> area,
                          const juce::uint16* entries, int rowLength) const noexcept;

private:
    juce::HeapBlock<juce::PixelARGB> lookupTable;
    Geometry geometry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadialGradientFill)
};
