#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// The announcement banner's areas, in its own pixels, from its width and height alone. Divisions are on
// integers and truncate toward zero, so that the areas stay whole pixels at every size.
namespace bannergeometry
{
inline constexpr int closeStripWidth = 40;
inline constexpr int closeSize = 30;
inline constexpr int linkStripWidth = 150;
inline constexpr int linkInset = 10;
inline constexpr int textLeft = 15;
inline constexpr int textGapBeforeLink = 30;
inline constexpr int textRightReserve = 120;
inline constexpr int lineBand = 30;
inline constexpr int underlineDrop = 8;

// What lies left of the close strip, which takes the rightmost 40 pixels (or the whole banner).
constexpr int restWidth (int width) noexcept
{
    return width - std::min (width, closeStripWidth);
}

// A 30 x 30 square centred in the close strip; below a height of 30 it reaches above and below the banner.
inline juce::Rectangle<int> closeBounds (int width, int height) noexcept
{
    const auto strip = std::min (width, closeStripWidth);
    return { restWidth (width) + (strip - closeSize) / 2, (height - closeSize) / 2, closeSize, closeSize };
}

// Up to 150 pixels left of the close strip, narrowed by 10 on each side, full height.
inline juce::Rectangle<int> linkBounds (int width, int height) noexcept
{
    const auto rest = restWidth (width);
    const auto strip = std::min (rest, linkStripWidth);
    return { rest - strip + linkInset, 0, std::max (0, strip - 2 * linkInset), std::max (0, height) };
}

// Zero or less at widths of 190 and below: then neither title nor message is drawn. The column reaches 5
// pixels into the link area at full width.
constexpr int textColumnWidth (int width) noexcept
{
    return std::max (0, restWidth (width) - textGapBeforeLink) - textRightReserve;
}

inline juce::Rectangle<int> titleArea (int width, int height) noexcept
{
    const auto band = std::min (height, lineBand);
    return { textLeft, 2, textColumnWidth (width), std::max (0, band - 4) };
}

inline juce::Rectangle<int> messageArea (int width, int height) noexcept
{
    const auto titleBand = std::min (height, lineBand);
    const auto band = std::min (height - titleBand, lineBand);
    return { textLeft, titleBand + 2, textColumnWidth (width), std::max (0, band - 4) };
}

// The middle of the link label's underline: below the link area's centre, whatever the label's length.
inline juce::Point<int> underlineCentre (juce::Rectangle<int> link) noexcept
{
    return { link.getX() + link.getWidth() / 2, link.getY() + link.getHeight() / 2 + underlineDrop };
}
} // namespace bannergeometry
