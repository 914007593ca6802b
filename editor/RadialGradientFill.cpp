/*
 * Fills an area of an ARGB image with a radial gradient, one table lookup per pixel. The
 * constructor turns the gradient into a colour table and the geometry that maps a pixel to a table
 * entry; both fills then only read them. The general fill computes every index and blends, while
 * the transparent one takes ready indices from its caller and overwrites.
 */
#include "RadialGradientFill.h"

bool RadialGradientFill::Geometry::operator== (const Geometry& other) const noexcept
{
    // Exact comparison on purpose: a slightly different centre or radius can round some pixels to
    // another entry, so indices kept for one geometry would be wrong for the other.
    return centreX == other.centreX && centreY == other.centreY &&
           maxDistanceSquared == other.maxDistanceSquared && entriesPerPixel == other.entriesPerPixel &&
           lastEntry == other.lastEntry;
}

RadialGradientFill::RadialGradientFill (const juce::ColourGradient& gradient)
{
    jassert (gradient.isRadial);

    // The renderer's preparation of a gradient fill at full opacity: pixel centres lie half a pixel from
    // the coordinates' grid, and the table has three entries per pixel of radius, within bounds.
    auto prepared = gradient;
    prepared.multiplyOpacity (1.0f);
    const auto toPixelCentres = juce::AffineTransform::translation (-0.5f, -0.5f);
    prepared.point1.applyTransform (toPixelCentres);
    prepared.point2.applyTransform (toPixelCentres);
    geometry.lastEntry = prepared.createLookupTable (juce::AffineTransform(), lookupTable) - 1;

    // As the renderer does it, the squared radius summed in float.
    const auto radius = prepared.point1 - prepared.point2;
    geometry.centreX = static_cast<double> (prepared.point1.x);
    geometry.centreY = static_cast<double> (prepared.point1.y);
    geometry.maxDistanceSquared = static_cast<double> (radius.x * radius.x + radius.y * radius.y);
    // Radius 50 with two colours gives 150 entries, so lastEntry is 149 and the scale 2.98: a
    // pixel 10 away takes entry 30. At radius zero this is NaN, but entryAt then returns lastEntry
    // without using it.
    geometry.entriesPerPixel = geometry.lastEntry / std::sqrt (geometry.maxDistanceSquared);
}

void RadialGradientFill::fill (const juce::Image::BitmapData& destination,
                               juce::Rectangle<int> area) const noexcept
{
    jassert (destination.pixelFormat == juce::Image::ARGB && destination.pixelStride == 4);
    jassert (juce::Rectangle<int> (destination.width, destination.height).contains (area));

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Constant along a row, so it is worked out once per row.
        const auto dySquared = geometry.dySquaredAt (y);
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (destination.getLinePointer (y)) + area.getX();

        for (int x = area.getX(); x < area.getRight(); ++x, ++pixel)
            pixel->blend (lookupTable[geometry.entryAt (x, dySquared)]);
    }
}

void RadialGradientFill::fillTransparent (const juce::Image::BitmapData& destination,
                                          juce::Rectangle<int> area, const juce::uint16* entries,
                                          int rowLength) const noexcept
{
    jassert (destination.pixelFormat == juce::Image::ARGB && destination.pixelStride == 4);
    jassert (juce::Rectangle<int> (destination.width, destination.height).contains (area));

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (destination.getLinePointer (y)) + area.getX();
        // The indices are addressed by image position, not by position within the area. Widening y
        // first keeps the product from overflowing int.
        const auto* entry = entries + static_cast<ptrdiff_t> (y) * rowLength + area.getX();

        for (int i = 0; i < area.getWidth(); ++i)
            pixel[i] = lookupTable[entry[i]];
    }
}
