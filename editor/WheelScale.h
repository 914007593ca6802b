#pragma once

#include <juce_graphics/juce_graphics.h>

// What the wheels draw where, in the wheel's own pixels: the target wheel's moving dB scale and input dot,
// and the push wheel's knob.
namespace wheelscale
{
inline constexpr float spanDb = 30.0f; // the wheel's height spans 30 dB
inline constexpr float labelStepDb = 5.0f;
inline constexpr float labelReachDb = 60.0f; // labels run this far beyond both ends of the range
inline constexpr float labelMarginPx = 20.0f;
inline constexpr float majorLabelAlpha = 0.9f;
inline constexpr float minorLabelAlpha = 0.6f;
inline constexpr float dotOffsetX = 20.0f;

struct Label
{
    int number;
    int boxY; // top of the 14 px high text box
    float alpha;
};

// The value shownDb sits at the vertical centre, higher values higher up; labels whose centre lies more
// than 20 px beyond the wheel are skipped.
template <typename Visit>
void forEachLabel (float shownDb, float height, float minimumDb, float maximumDb, Visit&& visit)
{
    const auto pixelsPerDb = height / spanDb;
    const auto lastDb = maximumDb + labelReachDb;

    for (auto labelDb = minimumDb - labelReachDb; labelDb <= lastDb; labelDb += labelStepDb)
    {
        const auto y = height / 2.0f - (labelDb - shownDb) * pixelsPerDb;

        if (y < -labelMarginPx || y > height + labelMarginPx)
            continue;

        const auto number = static_cast<int> (labelDb);
        visit (Label { number, static_cast<int> (y - 7.0f),
                       number % 10 == 0 ? majorLabelAlpha : minorLabelAlpha });
    }
}

// On the same scale as the labels; outside 0..height there is no dot.
inline float dotY (float levelDb, float shownDb, float height) noexcept
{
    return height / 2.0f - (levelDb - shownDb) * (height / spanDb);
}

// The knob picture at half size: its top runs from near the bottom (proportion 0) to 2 px (proportion 1).
inline juce::Rectangle<int> knobBounds (float proportion, float width, float height, int imageWidth,
                                        int imageHeight) noexcept
{
    const auto drawnWidth = static_cast<float> (imageWidth) / 2.0f;
    const auto drawnHeight = static_cast<float> (imageHeight) / 2.0f;
    return { static_cast<int> ((width - drawnWidth) / 2.0f + 2.5f),
             static_cast<int> ((1.0f - proportion) * (height - drawnHeight + 1.0f) + 2.0f),
             static_cast<int> (drawnWidth), static_cast<int> (drawnHeight) };
}
} // namespace wheelscale
