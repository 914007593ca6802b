#pragma once

// The zone meter's fixed proportions, in the meter's own pixels.
namespace metergeometry
{
inline constexpr float innerLeft = 11.5f;
inline constexpr float innerRightMargin = 10.0f;
inline constexpr float innerCornerSize = 24.0f;
inline constexpr float bracketSpanDb = 33.0f;
inline constexpr float barSpanDb = 30.0f;
inline constexpr float minimumZoneWidthDb = 2.0f;
inline constexpr float maximumZoneWidthDb = 30.0f;

// Hover reaches the handles up to x 24, a press one pixel column further.
inline constexpr float handleHoverMaxX = 24.0f;
inline constexpr float handlePressMaxX = 25.5f;
inline constexpr float lineGrabDistance = 6.0f;

constexpr float innerWidth (float width) noexcept
{
    return width - innerLeft - innerRightMargin;
}

constexpr float barLeft (float width) noexcept
{
    return innerLeft + innerWidth (width) / 4.0f;
}

constexpr float barWidth (float width) noexcept
{
    return innerWidth (width) / 2.0f;
}

constexpr float barCentre (float width) noexcept
{
    return innerLeft + innerWidth (width) / 2.0f;
}

// The two bracket lines lie half the zone width above and below the centre line on the bracket's scale.
constexpr float upperLineY (float height, float zoneWidthDb) noexcept
{
    return height / 2.0f - zoneWidthDb / 2.0f * (height / bracketSpanDb);
}

constexpr float lowerLineY (float height, float zoneWidthDb) noexcept
{
    return height / 2.0f + zoneWidthDb / 2.0f * (height / bracketSpanDb);
}
} // namespace metergeometry
