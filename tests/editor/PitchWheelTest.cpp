/*
 * Checks the two kinds of pitch wheel, target (constructor argument true) and push (false), by
 * their value, their picture and what reaches the processor. The paint tests draw a wheel into an
 * off-screen image and look at its pixels; the drag, double-click and mouse-wheel tests call the
 * mouse handlers with built events instead of moving a real pointer. A target drag ends in plain
 * fields of the processor, a push drag in a parameter, and HostRecorder tells whether an action
 * opened a change gesture. Tests that need the editor around the wheel use EditorSession; the
 * others put a wheel on a bare processor.
 */
#include "editor/PitchWheelComponent.h"
#include "editor/WheelScale.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/EditorSession.h"
#include "helpers/MouseEvents.h"
#include "helpers/Parameters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Counts what the parameters tell the host: changes and gesture edges.
struct HostRecorder final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    int changes = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

// Calls paint directly on a cleared image of the wheel's size, so a pixel's alpha comes from the
// wheel's own drawing alone. The wheel needs its bounds before this.
juce::Image paintWheel (PitchWheelComponent& wheel)
{
    juce::Image image (juce::Image::ARGB, wheel.getWidth(), wheel.getHeight(), true);
    juce::Graphics g (image);
    wheel.paint (g);
    return image;
}

// The bounds of the pixels whose alpha exceeds half.
juce::Rectangle<int> opaqueBounds (const juce::Image& image)
{
    // Stays empty when no pixel passes the threshold, so a wheel that draws nothing cannot match
    // an expected rectangle.
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion (juce::Rectangle<int> (x, y, 1, 1));

    return bounds;
}

juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts as transparent black, so an area without ink gives alpha 0. Among equally strong
    // pixels the first in row order wins.
    juce::Colour strongest;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);

    return strongest;
}

int maxAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
{
    return strongestPixel (image, area).getAlpha();
}
} // namespace

// A wheel value and the range of labels it must show. Labels stand 5 dB apart, so the two ends
// also fix how many there are.
struct ScaleCase
{
    float valueDb;
    int firstLabel; // the lowest label drawn
    int lastLabel;
};

// GoogleTest finds this overload through the argument's type and prints the case as its value
// instead of as raw bytes.
void PrintTo (const ScaleCase& scale, std::ostream* out)
{
    *out << scale.valueDb << " dB";
}

class TargetScale : public testing::TestWithParam<ScaleCase>
{
};

TEST_P (TargetScale, DrawsTheLabelsWithinTwentyPixelsOfTheWheel)
{
    const auto [valueDb, firstLabel, lastLabel] = GetParam();
    std::vector<wheelscale::Label> labels;
    wheelscale::forEachLabel (valueDb, 185.0f, -60.0f, -6.0f,
                              [&labels] (const wheelscale::Label& label) { labels.push_back (label); });

    ASSERT_FALSE (labels.empty());
    EXPECT_EQ (labels.front().number, firstLabel);
    EXPECT_EQ (labels.back().number, lastLabel);
    // For -31 dB this is (-15 + 45) / 5 + 1 = 7, so a label that is missing or drawn twice between
    // the two ends is noticed.
    EXPECT_EQ (static_cast<int> (labels.size()), (lastLabel - firstLabel) / 5 + 1);

    for (const auto& label : labels)
    {
        // The wheel's 185 px span 30 dB with the value in the middle at 92.5, and 7 is half the
        // height of a label's box. At -31 the label -30 lies 1 dB or 6.17 px above the middle:
        // 92.5 - 6.17 - 7 = 79.33. The tolerance of 1 leaves room for rounding to whole pixels.
        const auto expectedY = 92.5f - (static_cast<float> (label.number) - valueDb) * 185.0f / 30.0f - 7.0f;
        EXPECT_NEAR (label.boxY, expectedY, 1.0) << label.number;
        EXPECT_FLOAT_EQ (label.alpha, label.number % 10 == 0 ? 0.9f : 0.6f) << label.number;
    }
}

// At -31 the label -45 lies 14 dB or 86 px below the middle, while -50 would lie 117 px below,
// past the 92.5 + 20 that are allowed. The labels are not held to the wheel's range of -60 to -6:
// a value at either end still has labels beyond it, down to -75 or up to 10.
INSTANTIATE_TEST_SUITE_P (Targets, TargetScale,
                          testing::Values (ScaleCase { -31.0f, -45, -15 }, ScaleCase { -60.0f, -75, -45 },
                                           ScaleCase { -6.0f, -20, 10 }));

TEST (TargetScale, PlacesMinusThirtyAndMinusThirtyFiveAsSpecifiedAtMinusThirtyOne)
{
    std::vector<wheelscale::Label> labels;
    wheelscale::forEachLabel (-31.0f, 185.0f, -60.0f, -6.0f,
                              [&labels] (const wheelscale::Label& label) { labels.push_back (label); });

    const auto find = [&labels] (int number) {
        return *std::find_if (labels.begin(), labels.end(),
                              [number] (auto& l) { return l.number == number; });
    };

    EXPECT_EQ (find (-30).boxY, 79);
    EXPECT_FLOAT_EQ (find (-30).alpha, 0.9f);
    EXPECT_EQ (find (-35).boxY, 110);
    EXPECT_FLOAT_EQ (find (-35).alpha, 0.6f);
}

TEST (TargetWheelPaint, WritesDarkerMajorLabelsAndNothingOutsideTheLabelColumn)
{
    OrvanteAudioProcessor processor;
    PitchWheelComponent wheel (true, processor);
    wheel.setBounds (0, 0, 52, 185);
    // Far more than 15 dB from the wheel's value, so no input dot is drawn. A dot would put ink to
    // the right of the labels and fail the last check below.
    wheel.inputDotDb = -100.0f;

    const auto image = paintWheel (wheel);

    // -30 (alpha 0.9) in rows 79..92, -35 (alpha 0.6) in rows 110..123, text right-aligned in x 12..36. Small
    // glyphs cover no pixel fully, so the strongest pixel stays a little under the colour's alpha.
    const auto major = maxAlphaIn (image, { 12, 79, 24, 14 });
    const auto minor = maxAlphaIn (image, { 12, 110, 24, 14 });
    // The upper limits are the colours' alphas out of 255: 0.9 gives 229.5 and 0.6 gives 153. As
    // 153 is also the lower limit for the major label, the two ranges cannot overlap.
    EXPECT_GT (major, 153);
    EXPECT_LE (major, 230);
    EXPECT_GT (minor, 100);
    EXPECT_LE (minor, 153);

    const auto brown = strongestPixel (image, { 12, 79, 24, 14 });
    // The image stores colours multiplied by alpha, so reading one back can be off by a little;
    // hence the tolerance of 2.
    EXPECT_NEAR (brown.getRed(), 0x50, 2);
    EXPECT_NEAR (brown.getGreen(), 0x46, 2);
    EXPECT_NEAR (brown.getBlue(), 0x3C, 2);
    EXPECT_EQ (maxAlphaIn (image, { 0, 0, 12, 185 }), 0);
    EXPECT_EQ (maxAlphaIn (image, { 37, 0, 15, 185 }), 0);
}

struct DotCase
{
    float levelDb;
    bool drawn;
};

void PrintTo (const DotCase& dot, std::ostream* out)
{
    *out << dot.levelDb << " dB";
}

class InputDot : public testing::TestWithParam<DotCase>
{
};

TEST_P (InputDot, ShowsOnlyWithinFifteenDecibelsOfTheValue)
{
    OrvanteAudioProcessor processor;
    // The value is not set here: a new processor's target is -31 dB, and the cases are chosen
    // around it.
    PitchWheelComponent wheel (true, processor);
    wheel.setBounds (0, 0, 52, 185);
    wheel.setInputLevel (GetParam().levelDb);

    const auto image = paintWheel (wheel);
    const auto dotY = static_cast<int> (std::round (wheelscale::dotY (GetParam().levelDb, -31.0f, 185.0f)));
    // A box of 5 x 5 px around the dot's middle. For a level near the end of the range part of the
    // box can fall outside the image, and the intersection drops that part.
    const auto centre = juce::Rectangle<int> (44, dotY - 2, 5, 5).getIntersection (image.getBounds());

    if (GetParam().drawn)
        EXPECT_GT (maxAlphaIn (image, centre), 0x80);
    else
        EXPECT_EQ (maxAlphaIn (image, { 40, 0, 12, 185 }), 0);
}

// The limit of 15 dB is included on both sides: -46 and -16 are exactly that far from -31 and are
// drawn, -46.6 and -15.5 lie just beyond and are not.
INSTANTIATE_TEST_SUITE_P (Levels, InputDot,
                          testing::Values (DotCase { -31.0f, true }, DotCase { -20.0f, true },
                                           DotCase { -46.0f, true }, DotCase { -16.0f, true },
                                           DotCase { -15.5f, false }, DotCase { -46.6f, false },
                                           DotCase { -100.0f, false }));

TEST (PushWheelPaint, MovesTheHalfSizeKnobFromTheBottomToTheTop)
{
    struct Row
    {
        float pushDb;
        juce::Rectangle<int> expected;
    };

    // The knob is 49 x 23 at x 1; its top runs from 164 at -6 dB up to 2 at 12 dB. The 47 px wheel cuts it
    // off at x 47 and y 185.
    for (const auto [pushDb, expected] : { Row { -6.0f, { 1, 164, 49, 23 } }, Row { 12.0f, { 1, 2, 49, 23 } },
                                           Row { 3.0f, { 1, 83, 49, 23 } } })
    {
        OrvanteAudioProcessor processor;
        PitchWheelComponent wheel (false, processor);
        wheel.setBounds (0, 0, 47, 185);
        // A plain red picture of 99 x 47 stands in for the knob. Being opaque throughout, it makes
        // the painted bounds equal to the knob's bounds, and half its size rounded down gives the
        // 49 x 23.
        juce::Image knob (juce::Image::ARGB, 99, 47, true);
        knob.clear (knob.getBounds(), juce::Colours::red);
        wheel.knobImage = knob;
        wheel.setValue (pushDb, juce::dontSendNotification);

        // The push range of -6 to 12 dB is mapped to 0..1: for 3 dB it is 9 / 18 = 0.5, which puts
        // the top halfway between 164 and 2, at 83.
        EXPECT_EQ (wheelscale::knobBounds ((pushDb + 6.0f) / 18.0f, 47.0f, 185.0f, 99, 47), expected)
            << pushDb;
        // At -6 dB the knob would reach y 187, so the picture shows 46 x 21 px of it.
        EXPECT_EQ (opaqueBounds (paintWheel (wheel)), expected.getIntersection (wheel.getLocalBounds()))
            << pushDb;
    }
}

TEST (PushWheelPaint, DrawsABarWithoutAKnobPicture)
{
    OrvanteAudioProcessor processor;
    PitchWheelComponent wheel (false, processor);
    wheel.setBounds (0, 0, 47, 185);
    wheel.setValue (3.0, juce::dontSendNotification);

    // Half way: a 3 px white bar from y 91.
    const auto image = paintWheel (wheel);
    // The bar's top is at half of the free height: (185 - 3) / 2 = 91.
    EXPECT_EQ (opaqueBounds (image), juce::Rectangle<int> (0, 91, 47, 3));
    EXPECT_EQ (image.getPixelAt (20, 92).getAlpha(), 0xE6);
}

// One drag with its expected end value. The target starts at -31 dB and the push at 4 dB, the
// values of a new session once the opening animation is over.
struct WheelDragCase
{
    const char* name;
    bool target;
    juce::ModifierKeys buttons;
    std::vector<int> moves; // pointer y after each drag event, from a press at y 90
    float expectedDb;
};

void PrintTo (const WheelDragCase& drag, std::ostream* out)
{
    *out << drag.name;
}

class WheelDrag : public testing::TestWithParam<WheelDragCase>
{
};

TEST_P (WheelDrag, MovesTheValueByATenthOfADecibelPerPixelFromThePressPoint)
{
    const auto& drag = GetParam();
    EditorSession session;
    session.tick (15); // the push wheel's opening animation is over
    auto& wheel = drag.target ? session.editor().targetWheel : session.editor().pushWheel;
    HostRecorder host;
    // Added after the ticks, so the counts cover the drag alone. It has to be removed again before
    // host goes out of scope, because the processor would keep calling it.
    session.processor.addListener (&host);

    const juce::Point<int> press (20, 90);
    wheel.mouseDown (mouseEvent (wheel, press, drag.buttons));

    // Each event carries the press point along with the current position, since the value follows
    // the distance from the press and not from the event before.
    for (const auto y : drag.moves)
        wheel.mouseDrag (mouseEvent (wheel, { 20, y }, drag.buttons, press));

    wheel.mouseUp (mouseEvent (wheel, { 20, drag.moves.back() }, drag.buttons, press));
    session.processor.removeListener (&host);

    EXPECT_NEAR (wheel.getValue(), drag.expectedDb, 1.0e-4);

    if (drag.target)
    {
        // A target drag sets both fields directly, without a parameter, so the change count is
        // checked for the push alone.
        EXPECT_FLOAT_EQ (session.processor.referenceDb.load(), drag.expectedDb);
        EXPECT_FLOAT_EQ (session.processor.targetDb.load(), drag.expectedDb);
    }
    else
    {
        EXPECT_NEAR (session.processor.apvts.getRawParameterValue (orvante::parameters::push.id)->load(),
                     drag.expectedDb, 1.0e-4);
        EXPECT_GT (host.changes, 0);
    }

    // No change gesture: the wheel's own drag never reaches the slider's drag notifications.
    EXPECT_EQ (host.gestureBegins, 0);
    EXPECT_EQ (host.gestureEnds, 0);
}

// Down raises the target and up raises the push. The far cases run into the limits: 300 px down
// would take the target from -31 to -1, and it stops at -6. The cases that return to the press end
// on the starting value even after passing a limit, so the overshoot is not lost by clamping. The
// right button drags like the left.
INSTANTIATE_TEST_SUITE_P (
    Drags, WheelDrag,
    testing::Values (WheelDragCase { "targetTenDown", true, leftButton, { 95, 100 }, -30.0f },
                     WheelDragCase { "targetFarDown", true, leftButton, { 390 }, -6.0f },
                     WheelDragCase { "targetFarUp", true, leftButton, { -300 }, -60.0f },
                     WheelDragCase { "targetBackToThePress", true, leftButton, { 100, 390, 90 }, -31.0f },
                     WheelDragCase { "targetRightButton", true, rightButton, { 100 }, -30.0f },
                     WheelDragCase { "pushTenUp", false, leftButton, { 85, 80 }, 5.0f },
                     WheelDragCase { "pushFarDown", false, leftButton, { 390 }, -6.0f },
                     WheelDragCase { "pushFarUp", false, leftButton, { -300 }, 12.0f },
                     WheelDragCase { "pushBackToThePress", false, leftButton, { 80, -300, 90 }, 4.0f },
                     WheelDragCase { "pushRightButton", false, rightButton, { 80 }, 5.0f }),
    [] (const testing::TestParamInfo<WheelDragCase>& testCase) { return std::string (testCase.param.name); });

TEST (PushWheel, ADoubleClickReturnsToTheDefaultInsideAGesture)
{
    EditorSession session;
    session.tick (15);
    auto& wheel = session.editor().pushWheel;
    // Set before the recorder is added, so this change is not counted, and far enough from the
    // default of 4 dB for the reset to show.
    setParameter (session.processor.apvts, orvante::parameters::push.id, 9.0f);
    HostRecorder host;
    session.processor.addListener (&host);

    // A double-click reaches a component as a press with click count 2, followed by the
    // double-click call; the test keeps that order. The press alone must not open a second
    // gesture.
    wheel.mouseDown (mouseEvent (wheel, { 20, 90 }, leftButton, {}, 2));
    wheel.mouseDoubleClick (mouseEvent (wheel, { 20, 90 }, leftButton, {}, 2));
    session.processor.removeListener (&host);

    EXPECT_NEAR (session.processor.apvts.getRawParameterValue (orvante::parameters::push.id)->load(), 4.0f,
                 1.0e-4);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

TEST (TargetWheel, ADoubleClickChangesNothing)
{
    EditorSession session;
    auto& wheel = session.editor().targetWheel;
    session.processor.setReferenceDb (-40.0f);
    // The processor and the wheel are set separately because setValue sends no notification here.
    // Both have to be away from -31, or a reset to that value would go unnoticed.
    wheel.setValue (-40.0, juce::dontSendNotification);

    wheel.mouseDown (mouseEvent (wheel, { 20, 90 }, leftButton, {}, 2));
    wheel.mouseDoubleClick (mouseEvent (wheel, { 20, 90 }, leftButton, {}, 2));

    EXPECT_NEAR (wheel.getValue(), -40.0, 1.0e-4);
    EXPECT_FLOAT_EQ (session.processor.targetDb.load(), -40.0f);
}

TEST (PushWheel, AMouseWheelStepMovesAtLeastOneStepInsideAGesture)
{
    EditorSession session;
    session.tick (15);
    auto& wheel = session.editor().pushWheel;
    HostRecorder host;
    session.processor.addListener (&host);

    juce::MouseWheelDetails step {};
    // Much too small a turn to give a tenth of a decibel by itself; the wheel still has to go one
    // whole step, from 4.0 to 4.1.
    step.deltaY = 0.001f;
    wheel.mouseWheelMove (mouseEvent (wheel, { 20, 90 }), step);
    session.processor.removeListener (&host);

    EXPECT_NEAR (session.processor.apvts.getRawParameterValue (orvante::parameters::push.id)->load(), 4.1f,
                 1.0e-4);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

TEST (TargetWheel, TakesTheStoredTargetWithoutCallingItsValueHandler)
{
    struct Row
    {
        float storedDb;
        double shownDb; // clamped to -60..-6 and snapped to 0.1
    };

    for (const auto [storedDb, shownDb] :
         { Row { -31.0f, -31.0 }, Row { -70.0f, -60.0 }, Row { 0.0f, -6.0 }, Row { -31.04f, -31.0 } })
    {
        OrvanteAudioProcessor processor;
        // Has to come before the wheel is built, because the wheel takes the stored target in its
        // constructor.
        processor.setReferenceDb (storedDb);
        PitchWheelComponent wheel (true, processor);

        EXPECT_NEAR (wheel.getValue(), shownDb, 1.0e-4) << storedDb;
        // The wheel limits only what it shows. A stored -70 is shown as -60 and stays -70 in the
        // processor, so opening the editor does not alter a saved target.
        EXPECT_FLOAT_EQ (processor.referenceDb.load(), storedDb);
        EXPECT_FLOAT_EQ (processor.targetDb.load(), storedDb);

        // A drag that stays at the clamped end does not change the value and so writes nothing.
        wheel.mouseDown (mouseEvent (wheel, { 20, 90 }, leftButton));
        wheel.mouseDrag (mouseEvent (wheel, { 20, 90 }, leftButton, juce::Point<int> (20, 90)));
        EXPECT_FLOAT_EQ (processor.targetDb.load(), storedDb);
    }
}

TEST (TargetWheel, FlashesFromThreeDecibelsIntoPlaceOverTwentyTicks)
{
    OrvanteAudioProcessor processor;
    PitchWheelComponent wheel (true, processor);
    wheel.startFlash();
    EXPECT_TRUE (wheel.flashing);
    EXPECT_FLOAT_EQ (wheel.flashOffsetDb, 3.0f);

    std::vector<float> offsets;

    for (int tick = 0; tick < 21; ++tick)
    {
        wheel.advanceFlash();
        offsets.push_back (wheel.flashOffsetDb);
    }

    // The offsets follow 3 * (1 - tick / 20)^3, and index 0 is tick 1: 3 * 0.95^3 = 2.572. At tick
    // 19 it is 3 * 0.05^3 = 0.000375, tick 20 gives exactly 0, and one more tick leaves it there.
    EXPECT_NEAR (offsets[0], 2.572f, 0.001f);
    EXPECT_NEAR (offsets[18], 0.000375f, 1.0e-6f);
    EXPECT_EQ (offsets[19], 0.0f);
    EXPECT_EQ (offsets[20], 0.0f);
    EXPECT_FALSE (wheel.flashing);
    // The flash moves an offset beside the value, so the wheel's value is still the target.
    EXPECT_NEAR (wheel.getValue(), -31.0, 1.0e-4);
}

TEST (Wheels, SetAndClearTheHoveredControlOnEnterPressAndExit)
{
    EditorSession session;
    auto& editor = session.editor();
    session.processor.inputLevelSlowDb = -20.0f;

    editor.pushWheel.mouseEnter (mouseEvent (editor.pushWheel, { 10, 10 }));
    EXPECT_EQ (editor.hoveredComponent, &editor.pushWheel);
    EXPECT_TRUE (editor.hoverLabel.isVisible());
    EXPECT_EQ (editor.pushWheel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    // Leaving a control that is not the hovered one leaves the hovered one alone.
    editor.targetWheel.mouseExit (mouseEvent (editor.targetWheel, { -5, 10 }));
    EXPECT_EQ (editor.hoveredComponent, &editor.pushWheel);

    editor.pushWheel.mouseExit (mouseEvent (editor.pushWheel, { -5, 10 }));
    EXPECT_EQ (editor.hoveredComponent, nullptr);
    EXPECT_FALSE (editor.hoverLabel.isVisible());
    EXPECT_EQ (editor.pushWheel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // A press without a preceding enter also makes the wheel the hovered control. The input level
    // is above the signal threshold, where mere hovering would show the hint, so the value text
    // comes from the press.
    editor.targetWheel.mouseDown (mouseEvent (editor.targetWheel, { 10, 10 }, leftButton));
    EXPECT_EQ (editor.hoveredComponent, &editor.targetWheel);
    EXPECT_EQ (editor.hoverLabel.getText(), "target -31dB");
}

// Without an editor as parent the wheel has no hover line to report to, and its handlers must
// still work: 10 px down raises the stored target from -31 to -30.
TEST (Wheels, WorkWithoutAnEditor)
{
    OrvanteAudioProcessor processor;
    PitchWheelComponent wheel (true, processor);
    wheel.setBounds (0, 0, 52, 185);

    wheel.mouseEnter (mouseEvent (wheel, { 10, 10 }));
    wheel.mouseDown (mouseEvent (wheel, { 10, 10 }, leftButton));
    wheel.mouseDrag (mouseEvent (wheel, { 10, 20 }, leftButton, juce::Point<int> (10, 10)));
    wheel.mouseExit (mouseEvent (wheel, { -5, 20 }));

    EXPECT_FLOAT_EQ (processor.targetDb.load(), -30.0f);
}
