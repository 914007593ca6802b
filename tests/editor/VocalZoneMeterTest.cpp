/*
 * Checks the zone meter in three ways: the geometry functions directly, painted images pixel by
 * pixel, and mouse events fed straight to its handlers. Each fixture test gets its own processor
 * and editor, so levels, the width parameter and the fade start afresh. Input levels are written
 * to the processor and output levels to the meter; a paint then turns both into bars around the
 * target's centre line. The mouse tests press, drag and release in that order, because a drag acts
 * on the line that the press grabbed, and they read the result from the width parameter, the hover
 * state and the cursor.
 */
#include "editor/VocalZoneMeter.h"
#include "editor/MeterGeometry.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/EditorSession.h"
#include "helpers/MouseEvents.h"
#include "helpers/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{
// A meter at the window's size, on a processor of its own, with the editor it reports to.
struct MeterFixture : testing::Test
{
    EditorSession session;
    // A reference into the session's editor, so it has to be declared after session: members are
    // initialised in declaration order.
    VocalZoneMeter& meter = session.editor().zoneMeter;

    void setWidth (float widthDb)
    {
        setParameter (session.processor.apvts, orvante::parameters::zoneWidth.id, widthDb);
    }
    // Reads the value back from the parameter tree rather than from the meter, so a drag test
    // proves that the change reached the processor.
    float width() const
    {
        return session.processor.apvts.getRawParameterValue (orvante::parameters::zoneWidth.id)->load();
    }

    // The image starts fully transparent, so alpha in a pixel comes from the meter alone. Painting
    // also moves meterFade on by a step, which makes the number of calls part of a test's setup
    // and not a free choice.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    }
};

// Counts faint and partly covered pixels too, so it finds bars in mid-fade and the blurred row at
// a bar's end. It can't tell a bar from a bracket line or a handle; the tested point has to do
// that.
bool barDrawnAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() > 0;
}

// The higher threshold picks out the solid test picture from translucent drawing.
bool opaqueAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() > 200;
}
} // namespace

TEST (MeterGeometry, MatchesTheWindowsMeterSize)
{
    constexpr float width = 111.0f;
    constexpr float height = 185.0f;

    // Of the 89.5 px inner width the bar takes the middle half: a quarter, 22.375 px, is left on
    // either side, so it starts at 11.5 + 22.375 = 33.875.
    EXPECT_FLOAT_EQ (metergeometry::innerLeft, 11.5f);
    EXPECT_FLOAT_EQ (metergeometry::innerLeft + metergeometry::innerWidth (width), 101.0f);
    EXPECT_FLOAT_EQ (metergeometry::barWidth (width), 44.75f);
    EXPECT_FLOAT_EQ (metergeometry::barLeft (width), 33.875f);
    EXPECT_FLOAT_EQ (metergeometry::barCentre (width), 56.25f);

    struct Row
    {
        float widthDb, upperY, lowerY;
    };

    // Half the width lies on each side of the middle, at height / 33 px per dB. For 4 dB that is 2
    // * 5.606 = 11.21 px, so 92.5 - 11.21 = 81.29 and 92.5 + 11.21 = 103.71.
    for (const auto [widthDb, upperY, lowerY] :
         { Row { 4.0f, 81.29f, 103.71f }, Row { 2.0f, 86.89f, 98.11f }, Row { 30.0f, 8.41f, 176.59f } })
    {
        EXPECT_NEAR (metergeometry::upperLineY (height, widthDb), upperY, 0.01) << widthDb;
        EXPECT_NEAR (metergeometry::lowerLineY (height, widthDb), lowerY, 0.01) << widthDb;
    }
}

TEST_F (MeterFixture, ScalesTheBracketAtThirtyThreeAndTheBarsAtThirtyDecibelsPerHeight)
{
    // The expected pixels below hold only for this height, so a different layout stops the test
    // here instead of failing every line after it.
    ASSERT_EQ (meter.getBounds(), juce::Rectangle<int> (153, 141, 111, 185));
    // The centre line stands for the reference level, so moving the reference shifts the whole
    // scale and leaves its steps per dB alone.
    session.processor.setReferenceDb (-40.0f);

    EXPECT_NEAR (meter.dbToY (-40.0f), 92.5f, 1.0e-4);
    EXPECT_NEAR (meter.dbToY (-39.0f) - meter.dbToY (-40.0f), -5.606f, 0.001);
    EXPECT_NEAR (meter.levelToY (-39.0f) - meter.levelToY (-40.0f), -6.167f, 0.001);
    EXPECT_NEAR (meter.yToDb (meter.dbToY (-33.0f)), -33.0f, 1.0e-4);
    // Two dB either side of the reference, half of the 4 dB default width, must land on the same
    // rows as upperLineY and lowerLineY in the geometry test.
    EXPECT_NEAR (meter.dbToY (-38.0f), 81.29f, 0.01);
    EXPECT_NEAR (meter.dbToY (-42.0f), 103.71f, 0.01);
}

TEST_F (MeterFixture, DrawsBothBarsInTheCentreColumnFromTheCentreLine)
{
    // Input 6 dB above the target: 37 px up; output 6 dB below: 37 px down.
    session.processor.inputLevelSlowDb = -25.0f;
    meter.setLevel (-37.0f);

    // Seven paints complete the fade, so the alpha values below are the full ones. The counter
    // hides the member function's name, hence this->paint().
    for (int paint = 0; paint < 7; ++paint)
        this->paint();

    EXPECT_FLOAT_EQ (meter.meterFade, 1.0f);
    const auto image = paint();

    // The bar spans x 33.875 to 78.625; the points sit just inside and just outside. Vertically
    // the ends are 92.5 - 37 = 55.5 and 92.5 + 37 = 129.5.
    EXPECT_TRUE (barDrawnAt (image, 35, 70));
    EXPECT_TRUE (barDrawnAt (image, 77, 70));
    EXPECT_FALSE (barDrawnAt (image, 32, 70));
    EXPECT_FALSE (barDrawnAt (image, 80, 70));
    EXPECT_TRUE (barDrawnAt (image, 56, 57));
    EXPECT_FALSE (barDrawnAt (image, 56, 53));
    EXPECT_TRUE (barDrawnAt (image, 56, 127));
    EXPECT_FALSE (barDrawnAt (image, 56, 132));

    // The faded input bar is white at 0.2, the bold output bar 0.9 at the centre.
    EXPECT_NEAR (image.getPixelAt (56, 70).getAlpha(), 51, 2);
    EXPECT_NEAR (image.getPixelAt (56, 93).getAlpha(), 228, 5);
}

TEST_F (MeterFixture, DrawsNoBarWithinOnePixelOfTheCentreOrForANaNLevel)
{
    session.processor.inputLevelSlowDb = std::numeric_limits<float>::quiet_NaN();
    // 0.1 dB below the target is about 0.6 px, under the one-pixel minimum, yet far above -70 dB,
    // so the meter still counts as active.
    meter.setLevel (-31.1f);
    paint();
    const auto image = paint();

    // Without this the test would also pass on a meter that had not begun to fade in, where no bar
    // shows whatever the levels are.
    EXPECT_GT (meter.meterFade, 0.0f);

    // Between the bracket lines, around the centre line.
    for (int y = 85; y < 100; ++y)
        EXPECT_FALSE (barDrawnAt (image, 56, y)) << y;
}

TEST_F (MeterFixture, AZoneEdgeLevelEndsItsBarTenPercentBeyondTheBracketLine)
{
    // Width 4 dB: the upper line at 81.29; a level at its edge (-29 dB) reaches 92.5 - 2 * 6.167 = 80.17.
    meter.setLevel (-29.0f);
    paint();
    const auto image = paint();

    // Row 80 is covered from 80.17 down, so it has some alpha; row 79 has none.
    EXPECT_TRUE (barDrawnAt (image, 56, 80));
    EXPECT_FALSE (barDrawnAt (image, 56, 79));
}

TEST_F (MeterFixture, FadesInOverSevenActivePaintsAndOutOverThirtyFourIdleOnes)
{
    session.processor.inputLevelSlowDb = -20.0f;
    meter.setLevel (-20.0f);
    std::vector<bool> drawnWhileActive;

    // The first paint must already show the bar, so the fade has to advance before the bars are
    // drawn, not after.
    for (int paint = 0; paint < 7; ++paint)
        drawnWhileActive.push_back (barDrawnAt (this->paint(), 56, 60));

    EXPECT_FLOAT_EQ (meter.meterFade, 1.0f);
    EXPECT_EQ (drawnWhileActive, std::vector<bool> (7, true));

    // Both levels at or below -70: inactive.
    session.processor.inputLevelSlowDb = -70.0f;
    meter.setLevel (-100.0f);
    auto idlePaintsWithBars = 0;
    auto idlePaints = 0;

    // The limit of 100 ends the loop if the fade never reaches zero; the count checked below then
    // fails.
    for (; idlePaints < 100 && meter.meterFade > 0.0f; ++idlePaints)
    {
        const auto image = paint();

        // Row 150 and not 60: an input of -70 dB is far below the target, so its bar now runs down
        // from the centre past the meter's bottom.
        if (barDrawnAt (image, 56, 150))
            ++idlePaintsWithBars;

        // The bracket and the handles stay.
        EXPECT_GT (image.getPixelAt (60, 81).getAlpha(), 0);
        EXPECT_GT (image.getPixelAt (12, 81).getAlpha(), 0);
    }

    // One less than the paints, since the last one brings the fade to zero before drawing and so
    // shows no bar.
    EXPECT_EQ (idlePaintsWithBars, 33);
    EXPECT_EQ (idlePaints, 34);
    EXPECT_EQ (meter.meterFade, 0.0f);
}

TEST_F (MeterFixture, DrawsTheHandlesAtTheLeftEndOfEachLine)
{
    juce::Image handle (juce::Image::ARGB, 40, 22, true);
    handle.clear (handle.getBounds(), juce::Colours::red);
    meter.bracketHandleImage = handle;

    // 20 x 11 at x 5, the top at trunc(line - 2.5): 78 and 101 for the default width.
    const auto image = paint();
    // The pictures cover rows 78 to 88 and 101 to 111, and columns 5 to 24. The points that must
    // stay empty avoid the rows of the bracket lines.
    EXPECT_TRUE (opaqueAt (image, 6, 79));
    EXPECT_TRUE (opaqueAt (image, 23, 87));
    EXPECT_FALSE (opaqueAt (image, 25, 85));
    EXPECT_FALSE (opaqueAt (image, 4, 85));
    EXPECT_FALSE (opaqueAt (image, 10, 77));
    EXPECT_FALSE (opaqueAt (image, 10, 89));
    EXPECT_TRUE (opaqueAt (image, 10, 102));
    EXPECT_TRUE (opaqueAt (image, 10, 110));
    EXPECT_FALSE (opaqueAt (image, 10, 112));
}

TEST_F (MeterFixture, DrawsSmallWhitePillsWithoutAHandlePicture)
{
    meter.bracketHandleImage = juce::Image();

    // 12 x 6 from x 0, around each line, white at 0xB2.
    const auto image = paint();
    // Three pixels either side of the line: the upper pill spans about 78.3 to 84.3, the lower one
    // 100.7 to 106.7, so both rows tested are fully covered.
    EXPECT_EQ (image.getPixelAt (6, 81).getAlpha(), 0xB2);
    EXPECT_EQ (image.getPixelAt (6, 103).getAlpha(), 0xB2);
    EXPECT_EQ (image.getPixelAt (13, 79).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (6, 76).getAlpha(), 0);
}

struct PressCase
{
    // Becomes part of the gtest test name, so it must be unique within the suite and free of
    // spaces and punctuation.
    const char* name;
    int height;
    float widthDb;
    int x;
    int y;
    MeterZone expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of PressCase;
// otherwise failures print the raw bytes.
void PrintTo (const PressCase& press, std::ostream* out)
{
    *out << press.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class MeterPress : public MeterFixture, public testing::WithParamInterface<PressCase>
{
};

TEST_P (MeterPress, GrabsALineWithinSixPixelsLeftOfTheBars)
{
    const auto& press = GetParam();
    // Height and width both move the lines, so they must be set before the press is tested against
    // them.
    meter.setSize (111, press.height);
    setWidth (press.widthDb);
    session.processor.inputLevelSlowDb = -20.0f;

    meter.mouseDown (mouseEvent (meter, { press.x, press.y }, leftButton));

    EXPECT_EQ (meter.dragMode, press.expected);

    if (press.expected != MeterZone::none)
    {
        // No mouse move and no tick comes before this check, so the press alone has to name the
        // control and show the label.
        EXPECT_EQ (session.editor().hoveredComponent, &meter);
        EXPECT_TRUE (session.editor().hoverLabel.isVisible());
    }
    else
    {
        EXPECT_EQ (session.editor().hoveredComponent, nullptr);
    }
}

// Distances are to the exact line, not to a whole pixel: with the upper line at 81.29, y 76 is
// 5.29 px away and grabs, y 74 is 7.29 px away and does not. For the close lines at 86.89 and
// 98.11, y 92 is 5.11 px from the upper and 6.11 px from the lower.
INSTANTIATE_TEST_SUITE_P (
    Presses, MeterPress,
    testing::Values (
        PressCase { "upperLine", 185, 4.0f, 10, 81, MeterZone::upperEdge },
        PressCase { "sixAboveTheUpperLine", 185, 4.0f, 10, 76, MeterZone::upperEdge },
        PressCase { "sevenAboveTheUpperLine", 185, 4.0f, 10, 74, MeterZone::none },
        PressCase { "lowerLine", 185, 4.0f, 10, 104, MeterZone::lowerEdge },
        PressCase { "sixBelowTheLowerLine", 185, 4.0f, 10, 109, MeterZone::lowerEdge },
        PressCase { "lastPressColumn", 185, 4.0f, 25, 81, MeterZone::upperEdge },
        PressCase { "pastThePressColumn", 185, 4.0f, 26, 81, MeterZone::none },
        // 11.2 px apart: no whole pixel lies within 6 px of both lines at this height.
        PressCase { "aboveTheMiddleOfCloseLines", 185, 2.0f, 10, 92, MeterZone::upperEdge },
        PressCase { "belowTheMiddleOfCloseLines", 185, 2.0f, 10, 93, MeterZone::lowerEdge },
        // 6.1 px apart on a 100 px meter: the centre is within reach of both, and the upper wins.
        PressCase { "betweenCloseLinesOnAShortMeter", 100, 2.0f, 10, 50, MeterZone::upperEdge },
        PressCase { "widestUpper", 185, 30.0f, 5, 8, MeterZone::upperEdge },
        PressCase { "widestLower", 185, 30.0f, 5, 180, MeterZone::lowerEdge }),
    [] (const testing::TestParamInfo<PressCase>& testCase) { return std::string (testCase.param.name); });

struct MeterHoverCase
{
    const char* name;
    int x;
    int y;
    MeterZone expected;
    bool resizeCursor;
};

void PrintTo (const MeterHoverCase& hover, std::ostream* out)
{
    *out << hover.name;
}

class MeterHover : public MeterFixture, public testing::WithParamInterface<MeterHoverCase>
{
};

// Hovering ends one column earlier than pressing: x 24 is still the line, x 25 already the body.
// In the left columns away from both lines there is no zone at all, so the editor's hovered
// control is cleared there.
TEST_P (MeterHover, NamesTheZoneAndSetsTheCursor)
{
    const auto& hover = GetParam();
    meter.mouseMove (mouseEvent (meter, { hover.x, hover.y }));

    EXPECT_EQ (meter.hoverZone, hover.expected);
    EXPECT_EQ (meter.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor),
               hover.resizeCursor);
    EXPECT_EQ (session.editor().hoveredComponent,
               hover.expected == MeterZone::none ? nullptr : static_cast<juce::Component*> (&meter));
}

INSTANTIATE_TEST_SUITE_P (
    Moves, MeterHover,
    testing::Values (MeterHoverCase { "upperLine", 24, 81, MeterZone::upperEdge, true },
                     MeterHoverCase { "lowerLine", 3, 103, MeterZone::lowerEdge, true },
                     MeterHoverCase { "handleColumnAwayFromTheLines", 10, 30, MeterZone::none, false },
                     // A press here would still grab the line.
                     MeterHoverCase { "pressColumnOnTheLine", 25, 81, MeterZone::meterBody, false },
                     MeterHoverCase { "bars", 60, 150, MeterZone::meterBody, false }),
    [] (const testing::TestParamInfo<MeterHoverCase>& testCase)
    { return std::string (testCase.param.name); });

TEST_F (MeterFixture, LeavingTheZonesOrTheMeterClearsTheHoveredControl)
{
    session.processor.inputLevelSlowDb = -20.0f;
    meter.mouseMove (mouseEvent (meter, { 60, 150 }));
    session.tick();
    EXPECT_TRUE (session.editor().hoverLabel.isVisible());

    meter.mouseMove (mouseEvent (meter, { 10, 30 }));
    EXPECT_EQ (session.editor().hoveredComponent, nullptr);
    EXPECT_FALSE (session.editor().hoverLabel.isVisible());

    // Puts the meter into a line zone first, so that the exit has a zone, a hovered control and a
    // resize cursor to undo.
    meter.mouseMove (mouseEvent (meter, { 10, 81 }));
    meter.mouseExit (mouseEvent (meter, { -5, 81 }));
    EXPECT_EQ (meter.hoverZone, MeterZone::none);
    EXPECT_EQ (session.editor().hoveredComponent, nullptr);
    EXPECT_EQ (meter.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

struct MeterDragCase
{
    const char* name;
    MeterZone line;
    int toY;
    float expectedWidthDb;
};

void PrintTo (const MeterDragCase& drag, std::ostream* out)
{
    *out << drag.name;
}

class MeterDrag : public MeterFixture, public testing::WithParamInterface<MeterDragCase>
{
};

TEST_P (MeterDrag, SetsTheWidthSymmetricallyWithinTwoToThirty)
{
    const auto& drag = GetParam();
    // Whole pixels next to the default lines at 81.29 and 103.71, close enough to grab them.
    const auto pressY = drag.line == MeterZone::upperEdge ? 81 : 104;
    meter.mouseDown (mouseEvent (meter, { 10, pressY }, leftButton));
    ASSERT_EQ (meter.dragMode, drag.line);

    meter.mouseDrag (mouseEvent (meter, { 10, drag.toY }, leftButton, juce::Point<int> (10, pressY)));

    // The width follows the pointer itself, not its distance from the press: 81 to 70 gives 2 *
    // 22.5 / 5.606 = 8.03, snapped to 8.0, where keeping the grab offset would give 7.9. Dragged
    // across the centre, a line stops at the 2 dB minimum and does not turn into the other one.
    EXPECT_NEAR (width(), drag.expectedWidthDb, 1.0e-4);
}

// (92.5 - y) / (185 / 33) dB above the centre; twice that is the width, snapped to 0.1.
INSTANTIATE_TEST_SUITE_P (
    Drags, MeterDrag,
    testing::Values (MeterDragCase { "upperToSeventy", MeterZone::upperEdge, 70, 8.0f },
                     MeterDragCase { "upperToTheTop", MeterZone::upperEdge, 0, 30.0f },
                     MeterDragCase { "upperAboveTheMeter", MeterZone::upperEdge, -200, 30.0f },
                     MeterDragCase { "upperBelowTheCentre", MeterZone::upperEdge, 120, 2.0f },
                     MeterDragCase { "upperOntoTheCentre", MeterZone::upperEdge, 92, 2.0f },
                     MeterDragCase { "lowerToOneThirty", MeterZone::lowerEdge, 130, 13.4f },
                     MeterDragCase { "lowerBelowTheMeter", MeterZone::lowerEdge, 500, 30.0f },
                     MeterDragCase { "lowerAboveTheCentre", MeterZone::lowerEdge, 40, 2.0f }),
    [] (const testing::TestParamInfo<MeterDragCase>& testCase) { return std::string (testCase.param.name); });

TEST_F (MeterFixture, NotifiesTheHostOnEveryDragEventWithoutAGesture)
{
    struct Recorder final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        // Pure virtual in the listener, so it needs a body although nothing is counted here.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        int changes = 0;
        int gestures = 0;
    } host;

    // Added before the press, so that a change or gesture sent by mouseDown or mouseUp would be
    // counted as well.
    session.processor.addListener (&host);
    meter.mouseDown (mouseEvent (meter, { 10, 81 }, leftButton));

    for (const auto y : { 70, 60, 50 })
        meter.mouseDrag (mouseEvent (meter, { 10, y }, leftButton, juce::Point<int> (10, 81)));

    meter.mouseUp (mouseEvent (meter, { 10, 50 }, leftButton, juce::Point<int> (10, 81)));
    // The recorder is local and dies before the fixture's processor, which would otherwise keep a
    // dangling pointer to it.
    session.processor.removeListener (&host);

    // The three rows give 8.0, 11.6 and 15.2 dB, so each drag is a real change of the value.
    EXPECT_EQ (host.changes, 3);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (meter.dragMode, MeterZone::none);
}

TEST_F (MeterFixture, ADragWithoutAGrabbedLineChangesNothing)
{
    // At the height of the upper line but right of the press columns. Had it been grabbed, the
    // drag to row 0 would have set 30 dB.
    meter.mouseDown (mouseEvent (meter, { 60, 81 }, leftButton));
    meter.mouseDrag (mouseEvent (meter, { 60, 0 }, leftButton, juce::Point<int> (60, 81)));

    EXPECT_FLOAT_EQ (width(), 4.0f);
}

TEST_F (MeterFixture, AReleaseOverALineLeavesTheNormalCursorUntilTheNextMove)
{
    meter.mouseMove (mouseEvent (meter, { 10, 81 }));
    meter.mouseDown (mouseEvent (meter, { 10, 81 }, leftButton));
    meter.mouseUp (mouseEvent (meter, { 10, 81 }, leftButton, juce::Point<int> (10, 81)));

    EXPECT_EQ (meter.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (meter.hoverZone, MeterZone::upperEdge);

    // The same point as before, so the zone does not change; the cursor must be set on each move
    // and not only when the zone differs, or it would stay normal after a release.
    meter.mouseMove (mouseEvent (meter, { 10, 81 }));
    EXPECT_EQ (meter.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}
