/*
 * Turns the layout constants into the paths, rectangles and points the pictures are drawn with,
 * and repeats the push wheel's knob arithmetic so that painted ticks and the drawn knob agree.
 */
#include "ArtworkGeometry.h"

namespace orvante::artwork
{
namespace
{
float pushFraction (float pushDb)
{
    // Clamped, so a push outside the range rests at an end: 4 dB gives 10 / 18 = 0.556, 20 dB
    // gives 1.
    return juce::jlimit (0.0f, 1.0f, (pushDb - pushMinDb) / (pushMaxDb - pushMinDb));
}

float drawnHalf (int pixels)
{
    return (float) pixels * 0.5f;
}
} // namespace

juce::Path deviceBodyPath()
{
    juce::Path body;
    body.addRoundedRectangle (deviceBody.toFloat(), deviceBodyCorner);
    return body;
}

juce::Rectangle<float> meterInnerArea()
{
    const auto meter = zoneMeter.toFloat();
    return { meter.getX() + meterInnerLeft, meter.getY(),
             meter.getWidth() - meterInnerLeft - meterInnerRightInset, meter.getHeight() };
}

juce::Path meterInnerPath()
{
    juce::Path inner;
    inner.addRoundedRectangle (meterInnerArea(), meterInnerCorner);
    return inner;
}

juce::Point<int> pushKnobPosition (float pushDb)
{
    const auto w = (float) pushWheel.width;
    const auto h = (float) pushWheel.height;
    // The casts cut towards zero: x is 1.25, so 1, and y runs from 2 at 12 dB to 164.5, so 164, at
    // -6 dB.
    const auto x = (int) ((w - drawnHalf (pushKnobWidth)) / 2.0f + 2.5f);
    const auto y = (int) ((1.0f - pushFraction (pushDb)) * (h - drawnHalf (pushKnobHeight) + 1.0f) + 2.0f);
    return { pushWheel.x + x, pushWheel.y + y };
}

juce::Point<int> pushKnobDrawnSize()
{
    return { (int) drawnHalf (pushKnobWidth), (int) drawnHalf (pushKnobHeight) };
}

float pushTrackX()
{
    // The knob is drawn 49 pixels wide, not 49.5; this scale brings the grip to 294.5, the wheel's
    // middle.
    const auto drawnScale = (float) pushKnobDrawnSize().x / drawnHalf (pushKnobWidth);
    return (float) pushKnobPosition (0.0f).x + pushKnobCentreX * drawnScale;
}

float pushIndicatorY (float pushDb)
{
    const auto h = (float) pushWheel.height;
    const auto top = (1.0f - pushFraction (pushDb)) * (h - drawnHalf (pushKnobHeight) + 1.0f) + 2.0f;
    const auto rowScale = (float) pushKnobDrawnSize().y / drawnHalf (pushKnobHeight);
    return (float) pushWheel.y + top + pushKnobIndicatorRow * rowScale;
}
} // namespace orvante::artwork
