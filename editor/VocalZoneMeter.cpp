/*
 * Draws the levels around the target and turns pointer drags into zone width changes. Each paint
 * reads the input level, target and zone width from the processor, and takes the output level that
 * setLevel last stored. Painting and pointer tests place the bracket lines with the same
 * metergeometry functions, so a line is grabbed where it is drawn. A press picks the line, drags
 * write the width parameter, and the release lets go; the editor pointer may be null and serves
 * only the hover text.
 */
#include "VocalZoneMeter.h"

#include "MeterGeometry.h"
#include "OrvanteAudioProcessorEditor.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "engine/ZoneState.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String zoneWidthId (orvante::parameters::zoneWidth.id);

constexpr float inactiveLevelDb = -70.0f;
constexpr float fadeInStep = 0.15f;
constexpr float fadeOutStep = 0.03f;
// At or below this fade the bars are not drawn at all, though the fade itself still runs on to
// zero.
constexpr float visibleFade = 0.01f;

constexpr juce::uint32 bracketLineColour = 0x26FFFFFF;
constexpr juce::uint32 fallbackHandleColour = 0xB2FFFFFF;

// The output bar dims a little when the input lies far outside the zone or is silent.
float outputBrightness (int zoneState)
{
    // The state arrives as a plain number; one that matches no enumerator passes through the
    // switch and gets full brightness.
    switch (static_cast<ZoneState> (zoneState))
    {
        case ZoneState::farOutside:
            return 0.9f;
        case ZoneState::silent:
            return 0.8f;
        case ZoneState::inside:
        case ZoneState::outside:
            break;
    }

    return 1.0f;
}
} // namespace

VocalZoneMeter::VocalZoneMeter (OrvanteAudioProcessor& processor)
    : audioProcessor (processor)
{
    // paint leaves much of the area untouched, so whatever lies behind the meter has to be drawn
    // first.
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

VocalZoneMeter::~VocalZoneMeter() = default;

void VocalZoneMeter::setLevel (float levelDb)
{
    // Stores the level without asking for a repaint; it shows at the next paint, when fadeStep
    // copies it.
    currentLevelDb = levelDb;
}

// With a height of 330 and the target at -20 dB, a decibel takes 10 px, so -14 dB lies 60 px above
// the centre, at y 105.
float VocalZoneMeter::dbToY (float db) const
{
    const auto height = static_cast<float> (getHeight());
    return height / 2.0f - (db - audioProcessor.targetDb.load()) * height / metergeometry::bracketSpanDb;
}

// The inverse of dbToY as long as the target and height stay the same: y 105 in that example gives
// -14 dB again. The height must not be zero, since the scale is a divisor here.
float VocalZoneMeter::yToDb (float y) const
{
    const auto height = static_cast<float> (getHeight());
    return (height / 2.0f - y) / (height / metergeometry::bracketSpanDb) + audioProcessor.targetDb.load();
}

// Not interchangeable with dbToY: at height 330 a decibel takes 11 px here, so -14 dB with the
// target at -20 dB lies at y 99 instead of 105.
float VocalZoneMeter::levelToY (float db) const
{
    const auto height = static_cast<float> (getHeight());
    return height / 2.0f - (db - audioProcessor.targetDb.load()) * height / metergeometry::barSpanDb;
}

// Looked up by ID every time, not cached.
float VocalZoneMeter::zoneWidthDb() const
{
    // The raw value is in dB, not in the host's 0 to 1 range. The pointer is used unchecked, so
    // the ID must belong to a registered parameter.
    return audioProcessor.apvts.getRawParameterValue (zoneWidthId)->load();
}

void VocalZoneMeter::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto innerWidth = metergeometry::innerWidth (width);
    const auto zoneWidth = zoneWidthDb();
    const auto upperY = metergeometry::upperLineY (height, zoneWidth);
    const auto lowerY = metergeometry::lowerLineY (height, zoneWidth);

    // The rounded clip covers the bars and the bracket lines only. It is undone before the
    // handles, which may reach outside the inner area.
    g.saveState();

    juce::Path inner;
    inner.addRoundedRectangle (metergeometry::innerLeft, 0.0f, innerWidth, height,
                               metergeometry::innerCornerSize, metergeometry::innerCornerSize, true, true,
                               true, true);
    g.reduceClipRegion (inner);

    const auto inputLevelDb = audioProcessor.inputLevelSlowDb.load();
    // Must come before the bars: it sets both the fade and the output level that paintBars uses.
    fadeStep (inputLevelDb);

    if (meterFade > visibleFade)
        paintBars (g, inputLevelDb);

    g.setColour (juce::Colour (bracketLineColour));
    g.drawLine (metergeometry::innerLeft, upperY, metergeometry::innerLeft + innerWidth, upperY, 1.0f);
    g.drawLine (metergeometry::innerLeft, lowerY, metergeometry::innerLeft + innerWidth, lowerY, 1.0f);

    g.restoreState();

    paintHandle (g, upperY);
    paintHandle (g, lowerY);
}

// Once per paint, not once per tick: the bars fade in over 7 active paints and out over 34 idle ones.
void VocalZoneMeter::fadeStep (float inputLevelDb)
{
    paintedLevelDb = currentLevelDb;
    // Either level alone keeps the bars alive. A NaN level compares false and counts as idle.
    // Since paint drives this, repaints caused by a drag move the fade on as well.
    const auto active = inputLevelDb > inactiveLevelDb || paintedLevelDb > inactiveLevelDb;

    if (active)
        meterFade = std::min (1.0f, meterFade + fadeInStep);
    else
        meterFade = std::max (0.0f, meterFade - fadeOutStep);
}

void VocalZoneMeter::paintBars (juce::Graphics& g, float inputLevelDb)
{
    const auto width = static_cast<float> (getWidth());
    const auto centreY = static_cast<float> (getHeight()) / 2.0f;
    const auto barLeft = metergeometry::barLeft (width);
    const auto barWidth = metergeometry::barWidth (width);
    const auto barCentre = metergeometry::barCentre (width);

    // A NaN level fails the distance test and draws nothing.
    const auto inputY = levelToY (inputLevelDb);

    if (std::abs (inputY - centreY) > 1.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.2f * meterFade));
        // Above the target the rectangle starts at the level, below it at the centre line; the
        // minimum and the absolute value cover both without a negative height.
        g.fillRect (juce::Rectangle<float> (barLeft, std::min (inputY, centreY), barWidth,
                                            std::abs (inputY - centreY)));
    }

    const auto brightness = outputBrightness (audioProcessor.zoneState.load());
    const auto outputY = levelToY (paintedLevelDb);

    if (std::abs (outputY - centreY) > 1.0f)
    {
        // Strongest at the centre line and weaker towards the level. Fully faded in and far
        // outside the zone, the alpha runs from 0.81 to 0.54. The one-pixel test above keeps the
        // gradient's two points apart.
        g.setGradientFill (juce::ColourGradient (
            juce::Colours::white.withAlpha (0.9f * meterFade * brightness), barCentre, centreY,
            juce::Colours::white.withAlpha (0.6f * meterFade * brightness), barCentre, outputY, false));
        g.fillRect (juce::Rectangle<float> (barLeft, std::min (outputY, centreY), barWidth,
                                            std::abs (outputY - centreY)));
    }
}

void VocalZoneMeter::paintHandle (juce::Graphics& g, float lineY)
{
    if (bracketHandleImage.isValid())
    {
        const auto imageWidth = static_cast<float> (bracketHandleImage.getWidth());
        const auto imageHeight = static_cast<float> (bracketHandleImage.getHeight());

        // Drawn at half size with the right edge near x 25.5 and the middle 3 px below the line. A
        // 40 by 20 picture for a line at y 100 lands at x 5, y 98, measuring 20 by 10.
        g.drawImage (bracketHandleImage, static_cast<int> (25.5f - imageWidth / 2.0f),
                     static_cast<int> (lineY - imageHeight / 4.0f + 3.0f),
                     static_cast<int> (imageWidth / 2.0f), static_cast<int> (imageHeight / 2.0f), 0, 0,
                     bracketHandleImage.getWidth(), bracketHandleImage.getHeight());
        return;
    }

    // Used until a valid picture is assigned; this bar is centred on the line, without the
    // picture's 3 px shift.
    g.setColour (juce::Colour (fallbackHandleColour));
    g.fillRoundedRectangle (0.0f, lineY - 3.0f, 12.0f, 6.0f, 1.5f);
}

// The bracket line within reach of a pointer height, the upper one first (it wins when both are).
MeterZone VocalZoneMeter::lineNear (float y) const
{
    const auto height = static_cast<float> (getHeight());
    const auto zoneWidth = zoneWidthDb();

    // Where both lines are within reach, the lower one can't be picked; it answers only beyond the
    // upper line's reach.
    if (std::abs (y - metergeometry::upperLineY (height, zoneWidth)) <= metergeometry::lineGrabDistance)
        return MeterZone::upperEdge;

    if (std::abs (y - metergeometry::lowerLineY (height, zoneWidth)) <= metergeometry::lineGrabDistance)
        return MeterZone::lowerEdge;

    return MeterZone::none;
}

void VocalZoneMeter::mouseMove (const juce::MouseEvent& event)
{
    const auto x = static_cast<float> (event.x);
    // Right of the handle strip the height doesn't matter and the whole meter counts as body;
    // inside the strip, a point away from both lines is no zone at all.
    hoverZone =
        x <= metergeometry::handleHoverMaxX ? lineNear (static_cast<float> (event.y)) : MeterZone::meterBody;

    const auto onEdge = hoverZone == MeterZone::upperEdge || hoverZone == MeterZone::lowerEdge;
    setMouseCursor (onEdge ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);

    if (editor == nullptr)
        return;

    // The editor's next tick shows the text for the zone.
    if (hoverZone != MeterZone::none)
    {
        editor->hoveredComponent = this;
    }
    else if (editor->hoveredComponent == this)
    {
        // Cleared only while this meter is the hovered component, so that another component's text
        // is not taken away.
        editor->hoveredComponent = nullptr;
        editor->hideHoverText();
    }
}

void VocalZoneMeter::mouseExit (const juce::MouseEvent&)
{
    hoverZone = MeterZone::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (editor != nullptr && editor->hoveredComponent == this)
    {
        editor->hoveredComponent = nullptr;
        editor->hideHoverText();
    }
}

void VocalZoneMeter::mouseDown (const juce::MouseEvent& event)
{
    // Reset first, so that a press which misses both lines leaves the following drag events
    // without effect.
    dragMode = MeterZone::none;

    // A press reaches one pixel column further than the hover test.
    if (static_cast<float> (event.x) > metergeometry::handlePressMaxX)
        return;

    dragMode = lineNear (static_cast<float> (event.y));

    if (dragMode == MeterZone::none)
        return;

    if (editor != nullptr)
    {
        editor->hoveredComponent = this;
        // Hovering leaves the text to the editor's tick; a press asks for it at once.
        editor->updateHoverText (this, true);
    }
}

// Absolute: the dragged line jumps to the pointer, and the other one mirrors it about the target.
void VocalZoneMeter::mouseDrag (const juce::MouseEvent& event)
{
    if (dragMode == MeterZone::none)
        return;

    const auto height = static_cast<float> (getHeight());
    const auto y = static_cast<float> (event.y);
    // Drag events keep coming when the pointer leaves the component, so the height is held within
    // the meter.
    const auto clampedY = y < 0.0f ? 0.0f : std::min (height, y);
    const auto dbAboveCentre = (height / 2.0f - clampedY) / (height / metergeometry::bracketSpanDb);
    // The line is half the width from the centre, hence the factor 2. At height 330, the upper
    // line at y 105 or the lower one at y 225 both mean 6 dB, a width of 12 dB. A line pulled
    // across the centre gives a negative width, which the limit raises to the minimum.
    const auto width = dragMode == MeterZone::upperEdge ? 2.0f * dbAboveCentre : -2.0f * dbAboveCentre;
    const auto limited =
        juce::jlimit (metergeometry::minimumZoneWidthDb, metergeometry::maximumZoneWidthDb, width);

    // Every drag event notifies the host; no change gesture is begun or ended.
    auto* parameter = audioProcessor.apvts.getParameter (zoneWidthId);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (limited));

    // paint reads the width back from the parameter, so the lines stop at the limits even if the
    // pointer goes further.
    repaint();
}

void VocalZoneMeter::mouseUp (const juce::MouseEvent&)
{
    dragMode = MeterZone::none;
    // The normal cursor returns even over a line; the next mouse move sets it again.
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

// Nothing to lay out: positions are worked out from the current size whenever they are needed.
void VocalZoneMeter::resized() {}
