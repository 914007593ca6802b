/*
 * Drives the editor's timer by hand and checks what a tick passes on: levels to the meter and the
 * target wheel, the signal flag to the glow, the opening animation to the push wheel and the text
 * to the hover line. Time is counted in ticks, so no test has to wait. Mouse handlers change the
 * hovered control or a value at once, while the hover text may follow only at the next tick. An
 * input level above -50 dB counts as a signal, and with one the target and the meter's body show a
 * hint.
 */
#include "engine/ParameterDefinition.h"
#include "helpers/EditorSession.h"
#include "helpers/GlowOverlayTestAccess.h"
#include "helpers/MouseEvents.h"
#include "helpers/Parameters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Built from its code point, so the tests do not depend on the encoding of the source file.
const juce::String plusMinus = juce::String::charToString (static_cast<juce::juce_wchar> (0x00B1));
const juce::String targetHint =
    "indicator light shows original input level\nset target to average input level";
const juce::String meterHint =
    "bold meter shows processed output level\nfaded meter shows original input level";

bool isBold (const juce::Label& label)
{
    return label.getFont().isBold();
}

// Reads the parameter itself and not the wheel, because the opening animation lets the two differ.
float pushParameter (EditorSession& session)
{
    return session.processor.apvts.getRawParameterValue (orvante::parameters::push.id)->load();
}
} // namespace

TEST (RefreshTimer, HandsTheLevelsToTheMeterAndTheTargetWheel)
{
    EditorSession session;
    auto& editor = session.editor();
    session.processor.outputLevelSlowDb = -22.5f;
    session.processor.inputLevelSlowDb = -27.25f;

    session.tick();

    EXPECT_FLOAT_EQ (editor.zoneMeter.currentLevelDb, -22.5f);
    EXPECT_FLOAT_EQ (editor.targetWheel.inputDotDb, -27.25f);
    // The target wheel's opening flash is already running, and the same tick that hands over the
    // levels moves it on by one.
    EXPECT_EQ (editor.targetWheel.flashTick, 1);
}

TEST (RefreshTimer, OpensWithAGlowPulseThatBreathesOnlyWhileTheEngineHearsASignal)
{
    EditorSession session;
    auto& glow = *session.editor().glowOverlay;
    EXPECT_TRUE (GlowOverlayTestAccess::levels (glow).pulseActive);

    // The third row takes the signal away and the fourth brings it back: the phase stops and then
    // goes on by the usual 0.14, without catching up.
    const struct
    {
        bool signalPresent;
        float phaseStep;
    } ticks[] = { { true, 0.14f }, { true, 0.14f }, { false, 0.0f }, { true, 0.14f } };

    for (const auto& t : ticks)
    {
        session.processor.signalPresent = t.signalPresent;
        const auto before = GlowOverlayTestAccess::levels (glow).breathPhase;
        // The session ticks first and the overlay's own tick follows; the phase is compared across
        // both.
        session.tick();
        GlowOverlayTestAccess::tick (glow);
        EXPECT_NEAR (GlowOverlayTestAccess::levels (glow).breathPhase - before, t.phaseStep, 1.0e-6f)
            << "signal " << t.signalPresent;
    }

    // The mouse light is centred on the pointer as fractions of the window, wherever the pointer is.
    const auto centre = GlowOverlayTestAccess::centre (glow);
    EXPECT_GE (centre.x, 0.0f);
    EXPECT_LE (centre.x, 1.0f);
    EXPECT_GE (centre.y, 0.0f);
    EXPECT_LE (centre.y, 1.0f);
}

TEST (PushIntro, RisesFromBelowTheParameterOverFifteenTicksWithoutTouchingIt)
{
    EditorSession session;
    auto& pushWheel = session.editor().pushWheel;

    // 1.3 dB, then (1 - c^2) * 2.7 + 1.3 with c = 1 - tick / 15, each snapped to 0.1 by the wheel.
    const std::vector<double> expected { 1.3, 1.6, 2.0, 2.3, 2.5, 2.8, 3.0, 3.2,
                                         3.4, 3.6, 3.7, 3.8, 3.9, 4.0, 4.0, 4.0 };
    // Begins with the value before the first tick, so 15 ticks give 16 values and the index is the
    // tick number.
    std::vector<double> shown { pushWheel.getValue() };

    for (int tick = 0; tick < 15; ++tick)
    {
        EXPECT_TRUE (session.editor().pushIntroActive);
        session.tick();
        shown.push_back (pushWheel.getValue());
        // The animation must move the wheel alone. A change here would reach the host as if the
        // user had turned the push up.
        EXPECT_FLOAT_EQ (pushParameter (session), 4.0f) << tick;
    }

    ASSERT_EQ (shown.size(), expected.size());

    for (size_t index = 0; index < shown.size(); ++index)
        EXPECT_NEAR (shown[index], expected[index], 1.0e-4) << "tick " << index;

    EXPECT_FALSE (session.editor().pushIntroActive);
    EXPECT_EQ (session.editor().pushIntroTick, 15);

    // Over: further ticks leave the wheel to the parameter.
    setParameter (session.processor.apvts, orvante::parameters::push.id, 7.0f);
    session.tick (3);
    EXPECT_NEAR (pushWheel.getValue(), 7.0, 1.0e-4);
}

TEST (PushIntro, StaysAtTheLowerLimitWhenThePushIsAtMinusSix)
{
    OrvanteAudioProcessor processor;
    // Set before the editor is created, so the animation starts out from -6. A start below that
    // lies outside the wheel's range, and the wheel shows -6 all the way.
    setParameter (processor.apvts, orvante::parameters::push.id, -6.0f);
    auto* editor = dynamic_cast<OrvanteAudioProcessorEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    EXPECT_NEAR (editor->pushWheel.getValue(), -6.0, 1.0e-4);

    for (int tick = 0; tick < 15; ++tick)
    {
        editor->timerCallback();
        EXPECT_NEAR (editor->pushWheel.getValue(), -6.0, 1.0e-4) << tick;
    }

    // The processor keeps a pointer to its active editor and has to be told before the editor is
    // deleted.
    processor.editorBeingDeleted (editor);
    delete editor;
}

// The wheel must not end on a value the parameter no longer holds.
TEST (PushIntro, EndsOnTheParametersValueOfThatMomentWhenItChangedMeanwhile)
{
    struct Row
    {
        const char* how;
        bool byDrag;
    };

    for (const auto [how, byDrag] : { Row { "host automation", false }, Row { "a drag on the wheel", true } })
    {
        EditorSession session;
        auto& pushWheel = session.editor().pushWheel;
        // A third of the way through, so the change below meets a running animation.
        session.tick (5);

        if (byDrag)
        {
            pushWheel.mouseDown (mouseEvent (pushWheel, { 20, 90 }, leftButton));
            pushWheel.mouseDrag (mouseEvent (pushWheel, { 20, 40 }, leftButton, juce::Point<int> (20, 90)));
        }
        else
        {
            setParameter (session.processor.apvts, orvante::parameters::push.id, 10.0f);
        }

        const auto changedTo = pushParameter (session);
        // Makes sure the value really moved well away from 4 dB; otherwise ending on the old value
        // could pass the checks that follow.
        EXPECT_GT (std::abs (changedTo - 4.0f), 1.0f) << how;

        // Completes the 15 ticks. The last one has to land on the value just read and must not
        // write the animation's own end value to the parameter.
        session.tick (10);

        EXPECT_FALSE (session.editor().pushIntroActive) << how;
        EXPECT_NEAR (pushWheel.getValue(), changedTo, 1.0e-4) << how;
        EXPECT_FLOAT_EQ (pushParameter (session), changedTo) << how;
    }
}

// One control in one state and the line of text expected for it. The text spells the plus-minus
// sign as "+-", which the test replaces before comparing.
struct HoverCase
{
    const char* name;
    enum class Control
    {
        target,
        push,
        meterEdge,
        meterBody
    } control;
    float valueDb; // the wheel's value, or the zone width for the meter
    float inputLevelDb;
    bool pressed;
    const char* text;
    bool bold;
};

void PrintTo (const HoverCase& hover, std::ostream* out)
{
    *out << hover.name;
}

class HoverText : public testing::TestWithParam<HoverCase>
{
};

TEST_P (HoverText, NamesTheControlAndItsValue)
{
    using Control = HoverCase::Control;
    const auto& hover = GetParam();
    EditorSession session;
    auto& editor = session.editor();
    // Comes before the text is asked for, because the input level decides between the hint and the
    // value.
    session.processor.inputLevelSlowDb = hover.inputLevelDb;
    juce::Component* child = nullptr;

    // The wheels get their value without a notification, so the text has to come from the wheel.
    // The meter's edge takes its number from the zone width parameter, and its zone is set
    // directly instead of by a mouse position.
    switch (hover.control)
    {
        case Control::target:
            editor.targetWheel.setValue (hover.valueDb, juce::dontSendNotification);
            child = &editor.targetWheel;
            break;
        case Control::push:
            editor.pushWheel.setValue (hover.valueDb, juce::dontSendNotification);
            child = &editor.pushWheel;
            break;
        case Control::meterEdge:
            setParameter (session.processor.apvts, orvante::parameters::zoneWidth.id, hover.valueDb);
            editor.zoneMeter.hoverZone = MeterZone::upperEdge;
            child = &editor.zoneMeter;
            break;
        case Control::meterBody:
            editor.zoneMeter.hoverZone = MeterZone::meterBody;
            child = &editor.zoneMeter;
            break;
    }

    editor.updateHoverText (child, hover.pressed);

    EXPECT_EQ (editor.hoverLabel.getText(), juce::String::fromUTF8 (hover.text).replace ("+-", plusMinus));
    EXPECT_EQ (isBold (editor.hoverLabel), hover.bold);
    EXPECT_TRUE (editor.hoverLabel.isVisible());
    EXPECT_TRUE (editor.hoverTextVisible);
}

using Control = HoverCase::Control;

// Numbers are cut toward zero, not rounded: -31.5 gives -31. The zone text shows half the width,
// so 5 gives 2.5 and then 2, and 2.9 gives 1. The plus sign follows the value before it is cut,
// which is why -0.5 reads "0dB" and 0 reads "+0dB". At exactly -50 dB the target still shows its
// value; at -49.9 it shows the hint, unless it is pressed.
INSTANTIATE_TEST_SUITE_P (
    Texts, HoverText,
    testing::Values (
        HoverCase { "pushFour", Control::push, 4.0f, -20.0f, false, "louder +4dB", true },
        HoverCase { "pushZero", Control::push, 0.0f, -20.0f, false, "louder +0dB", true },
        HoverCase { "pushMinusHalf", Control::push, -0.5f, -20.0f, false, "louder 0dB", true },
        HoverCase { "pushMinusSix", Control::push, -6.0f, -20.0f, false, "louder -6dB", true },
        HoverCase { "pushTwelve", Control::push, 12.0f, -20.0f, true, "louder +12dB", true },
        HoverCase { "zoneFour", Control::meterEdge, 4.0f, -20.0f, false, "ride zone +-2dB", true },
        HoverCase { "zoneFive", Control::meterEdge, 5.0f, -20.0f, false, "ride zone +-2dB", true },
        HoverCase { "zoneTwoPointNine", Control::meterEdge, 2.9f, -20.0f, false, "ride zone +-1dB", true },
        HoverCase { "zoneThirty", Control::meterEdge, 30.0f, -80.0f, false, "ride zone +-15dB", true },
        HoverCase { "targetAtTheSignalThreshold", Control::target, -31.0f, -50.0f, false, "target -31dB",
                    true },
        HoverCase { "targetTruncated", Control::target, -31.5f, -60.0f, false, "target -31dB", true },
        HoverCase { "targetPressed", Control::target, -12.0f, -20.0f, true, "target -12dB", true },
        HoverCase { "targetWithSignal", Control::target, -31.0f, -49.9f, false,
                    "indicator light shows original input level\nset target to average input level", false },
        HoverCase { "meterBodyWithSignal", Control::meterBody, 0.0f, -49.9f, false,
                    "bold meter shows processed output level\nfaded meter shows original input level",
                    false }),
    [] (const testing::TestParamInfo<HoverCase>& testCase) { return std::string (testCase.param.name); });

TEST (HoverText, ThePlusMinusSignIsTwoBytesOfUtf8)
{
    EditorSession session;
    session.editor().zoneMeter.hoverZone = MeterZone::lowerEdge;
    session.editor().updateHoverText (&session.editor().zoneMeter, false);

    // The literal is split because a hex escape takes all hex digits that follow, and "2dB"
    // consists of nothing else.
    EXPECT_EQ (session.editor().hoverLabel.getText().toStdString(), "ride zone \xc2\xb1"
                                                                    "2dB");
}

TEST (HoverText, TheMeterBodyWithoutSignalAndUnknownControlsLeaveTheLineAlone)
{
    EditorSession session;
    auto& editor = session.editor();
    // Exactly at the threshold, which still counts as no signal, so the meter's body has no text
    // to show.
    session.processor.inputLevelSlowDb = -50.0f;

    editor.updateHoverText (nullptr, false);
    EXPECT_FALSE (editor.hoverLabel.isVisible());

    editor.zoneMeter.hoverZone = MeterZone::meterBody;
    editor.updateHoverText (&editor.zoneMeter, false);
    EXPECT_FALSE (editor.hoverLabel.isVisible());

    // The same calls are repeated with a text on display. The first half shows that they do not
    // make the line appear, this half that they neither hide nor replace it.
    editor.showHoverText ("ride zone " + plusMinus + "2dB", true);
    editor.updateHoverText (&editor.zoneMeter, false);
    editor.updateHoverText (&editor.hoverLabel, true);
    editor.zoneMeter.hoverZone = MeterZone::none;
    editor.updateHoverText (&editor.zoneMeter, true);
    EXPECT_EQ (editor.hoverLabel.getText(), "ride zone " + plusMinus + "2dB");
    EXPECT_TRUE (editor.hoverLabel.isVisible());
}

TEST (HoverLine, FollowsATargetDragEveryTickAndReturnsToTheHintOnRelease)
{
    EditorSession session;
    auto& editor = session.editor();
    auto& wheel = editor.targetWheel;
    session.processor.inputLevelSlowDb = -20.0f;

    wheel.mouseEnter (mouseEvent (wheel, { 20, 90 }));
    EXPECT_EQ (editor.hoverLabel.getText(), targetHint);
    EXPECT_FALSE (isBold (editor.hoverLabel));

    {
        // A tick comes without a mouse event, so the pressed button has to be visible to the
        // editor outside the events. The block ends before mouseUp, so the next tick finds no
        // button held.
        const ScopedButtons pressed (leftButton);
        wheel.mouseDown (mouseEvent (wheel, { 20, 90 }, leftButton));
        EXPECT_EQ (editor.hoverLabel.getText(), "target -31dB");

        wheel.mouseDrag (mouseEvent (wheel, { 20, 140 }, leftButton, juce::Point<int> (20, 90)));
        session.tick();
        // 50 px down is 5 dB, from -31 to -26. The tick refreshes the text from the wheel.
        EXPECT_EQ (editor.hoverLabel.getText(), "target -26dB");
        EXPECT_TRUE (isBold (editor.hoverLabel));
    }

    wheel.mouseUp (mouseEvent (wheel, { 20, 140 }, {}, juce::Point<int> (20, 90)));
    session.tick();
    EXPECT_EQ (editor.hoverLabel.getText(), targetHint);
    EXPECT_FALSE (isBold (editor.hoverLabel));
}

TEST (HoverLine, ARightButtonDragCountsAsNotPressed)
{
    EditorSession session;
    auto& editor = session.editor();
    auto& wheel = editor.targetWheel;
    session.processor.inputLevelSlowDb = -20.0f;

    const ScopedButtons pressed (rightButton);
    wheel.mouseEnter (mouseEvent (wheel, { 20, 90 }));
    wheel.mouseDown (mouseEvent (wheel, { 20, 90 }, rightButton));
    wheel.mouseDrag (mouseEvent (wheel, { 20, 110 }, rightButton, juce::Point<int> (20, 90)));
    session.tick();

    // The right button moves the value like the left, 20 px for 2 dB, yet the line keeps the hint,
    // since only the left button counts as pressing.
    EXPECT_NEAR (wheel.getValue(), -29.0, 1.0e-4);
    EXPECT_EQ (editor.hoverLabel.getText(), targetHint);
}

TEST (HoverLine, AMeterZoneShowsAtTheNextTickAndAnEdgeTextOutlastsAMoveOntoTheSilentBody)
{
    EditorSession session;
    auto& editor = session.editor();
    auto& meter = editor.zoneMeter;
    session.processor.inputLevelSlowDb = -60.0f;

    // A point on an edge of the ride zone. The move records the hovered control at once and leaves
    // the text to the next tick.
    meter.mouseMove (mouseEvent (meter, { 10, 81 }));
    EXPECT_EQ (editor.hoveredComponent, &meter);
    EXPECT_FALSE (editor.hoverLabel.isVisible());

    session.tick();
    EXPECT_TRUE (editor.hoverLabel.isVisible());
    EXPECT_EQ (editor.hoverLabel.getText(), "ride zone " + plusMinus + "2dB");

    // Over the body without a signal there is no text to replace the old one, so the edge's text
    // stays for as many ticks as it takes.
    meter.mouseMove (mouseEvent (meter, { 60, 120 }));
    session.tick (3);
    EXPECT_EQ (editor.hoverLabel.getText(), "ride zone " + plusMinus + "2dB");

    // Waiting: the body has a text again as soon as there is a signal.
    session.processor.inputLevelSlowDb = -30.0f;
    session.tick();
    EXPECT_EQ (editor.hoverLabel.getText(), meterHint);
}

TEST (HoverLine, HidesAtTheNextTickOnceNoControlIsHovered)
{
    EditorSession session;
    auto& editor = session.editor();

    // Puts a text on display with no control behind it, so the tick has something to hide. This
    // differs from a hovered control without a text, which keeps the line as it is.
    editor.showHoverText ("left over", false);
    editor.hoveredComponent = nullptr;
    session.tick();

    EXPECT_FALSE (editor.hoverLabel.isVisible());
    EXPECT_FALSE (editor.hoverTextVisible);
}
