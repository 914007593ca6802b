/*
 * Drives a GlowOverlay one timer step at a time through GlowOverlayTestAccess and checks what
 * comes out at each stage: the levels, the glow's centre, the edge cache cut from the mask, the
 * rendered glow and the painted window. Ticks move the levels, a new mask or size makes the cache
 * stale, and paint rebuilds it and draws. Paint does nothing before the first tick, so a test that
 * wants a cache from paint has to tick first. Small cases are checked against numbers worked out
 * by hand, larger ones byte for byte against the plain versions in the reference namespace.
 */
#include "editor/GlowOverlay.h"
#include "helpers/GlowFixtures.h"
#include "helpers/GlowOverlayTestAccess.h"
#include "helpers/GlowReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using Access = GlowOverlayTestAccess;

namespace
{
// Paints the overlay as the window would, into a transparent image of its size.
juce::Image paintOverlay (GlowOverlay& overlay)
{
    // The last argument clears the image, so whatever is not transparent afterwards was drawn by
    // the overlay. The overlay needs a size above zero here, as an image cannot be empty.
    juce::Image target (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    juce::Graphics g (target);
    // paint is called directly, so the test needs no window and no repaint request.
    overlay.paint (g);
    return target;
}

bool allTransparent (const juce::Image& image)
{
    // Comparing the whole ARGB value with 0 checks the alpha and the colour channels together.
    for (auto y = 0; y < image.getHeight(); ++y)
        for (auto x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != 0)
                return false;

    return true;
}

// '#' covers with alpha 255, '+' with alpha 1, anything else leaves the pixel clear.
juce::Image maskFromRows (const std::vector<std::string>& rows,
                          juce::Image::PixelFormat format = juce::Image::ARGB)
{
    // The width comes from the first row, so there must be at least one row and no later row may
    // be shorter; the loop below indexes the strings without a check. The image starts cleared, so
    // other characters need no write.
    juce::Image mask (format, static_cast<int> (rows.front().size()), static_cast<int> (rows.size()), true);

    for (auto y = 0; y < mask.getHeight(); ++y)
    {
        for (auto x = 0; x < mask.getWidth(); ++x)
        {
            const auto c = rows[static_cast<size_t> (y)][static_cast<size_t> (x)];

            // The colour is black with the coverage in its alpha, which also suits a SingleChannel
            // image, where alpha is the part that is stored.
            if (c == '#' || c == '+')
                mask.setPixelAt (x, y, juce::Colour::fromRGBA (0, 0, 0, c == '#' ? 255 : 1));
        }
    }

    return mask;
}

// Outside the image getPixelAt returns transparent black, so a wrong position reads as 0, the same
// as a covered pixel. Check the cache's size before trusting a 0 from here.
int cacheAt (const GlowOverlay& overlay, int x, int y)
{
    return Access::edgeCache (overlay).getPixelAt (x, y).getAlpha();
}
} // namespace

//==============================================================================
// Level sequences. The target of a tick is not kept; it is read back from the step the animated level
// took: a one-pole step toward the target with the attack coefficient when it rose, the release
// coefficient when it fell.

namespace
{
enum class Action
{
    tick,
    pulse,
    breatheOn,
    breatheOff
};

// One entry of a sequence. The action is repeated count times, so a pulse or a breathing switch
// happens once unless told otherwise, and ticks (n) gives n timer steps.
struct Step
{
    Action action;
    int count = 1;
};

Step ticks (int n)
{
    return { Action::tick, n };
}
const Step pulse { Action::pulse };
const Step breatheOn { Action::breatheOn };
const Step breatheOff { Action::breatheOff };

enum class Quantity
{
    steadyLevel,
    animatedLevel,
    target,
    pulsePhase,
    breathPhase,
    pulseActive
};

// The check passes when the difference is at most the tolerance, so a tolerance of 0 asks for the
// exact value. That suits the flag, which is reported as 1 or 0, and phases that are reset and not
// computed.
struct Expectation
{
    Quantity quantity;
    float value;
    float tolerance;
};

struct LevelCase
{
    // Also becomes part of the test's name, so it must be unique in the table and use letters,
    // digits or underscores.
    const char* name;
    std::vector<Step> steps;
    std::vector<Expectation> expected;
};

void PrintTo (const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

class LevelSequence : public testing::TestWithParam<LevelCase>
{
};

const char* nameOf (Quantity q)
{
    switch (q)
    {
        case Quantity::steadyLevel:
            return "steadyLevel";
        case Quantity::animatedLevel:
            return "animatedLevel";
        case Quantity::target:
            return "target";
        case Quantity::pulsePhase:
            return "pulsePhase";
        case Quantity::breathPhase:
            return "breathPhase";
        case Quantity::pulseActive:
            return "pulseActive";
    }

    return "?";
}
} // namespace

TEST_P (LevelSequence, FollowsTheTimerSteps)
{
    const auto& c = GetParam();
    const auto config = glowfixtures::editorConfig();
    GlowOverlay overlay (config);
    // Holds the animated level from just before the latest tick. Pulse and breathing steps leave
    // it alone, so a sequence that ends with one of them still describes its last tick.
    auto before = 0.0f;

    for (const auto& step : c.steps)
    {
        for (auto i = 0; i < step.count; ++i)
        {
            if (step.action == Action::tick)
            {
                // Has to be read before the tick, because the tick overwrites the level and the
                // earlier value is not kept.
                before = Access::levels (overlay).animatedLevel;
                Access::tick (overlay);
            }
            else if (step.action == Action::pulse)
                overlay.triggerPulse();
            else
                overlay.setBreathing (step.action == Action::breatheOn);
        }
    }

    const auto levels = Access::levels (overlay);
    const auto after = levels.animatedLevel;
    // The step was after = before + coefficient * (target - before), solved here for the target.
    // On the first pulse tick the level goes from 0 to 0.002548 with attack 0.05, and 0.002548 /
    // 0.05 gives back 0.05097. No movement means that the level already stood at its target.
    // Dividing by 0.05 enlarges rounding errors twentyfold, so the target needs some tolerance.
    const auto coefficient = after > before ? config.attackCoef : config.releaseCoef;
    const auto target = after == before ? before : before + (after - before) / coefficient;

    for (const auto& e : c.expected)
    {
        const auto actual = [&]
        {
            switch (e.quantity)
            {
                case Quantity::steadyLevel:
                    return levels.steadyLevel;
                case Quantity::animatedLevel:
                    return levels.animatedLevel;
                case Quantity::target:
                    return target;
                case Quantity::pulsePhase:
                    return levels.pulsePhase;
                case Quantity::breathPhase:
                    return levels.breathPhase;
                case Quantity::pulseActive:
                    return levels.pulseActive ? 1.0f : 0.0f;
            }

            // Reached only by a value outside the enumeration; -1 matches none of the expected
            // values, so such a case fails.
            return -1.0f;
        }();

        EXPECT_NEAR (actual, e.value, e.tolerance) << nameOf (e.quantity);
    }
}

// Expected values from the timer step with the editor's settings (pulse 0.06, breathing 0.14 radians per
// tick, attack 0.05, release 0.35, base 0.35, peak 0.85, minimum 0).
INSTANTIATE_TEST_SUITE_P (
    EditorSettings, LevelSequence,
    testing::Values (
        LevelCase { "SteadyAfterOneTick",
                    { ticks (1) },
                    { { Quantity::steadyLevel, 0.0175f, 1.0e-6f },
                      { Quantity::animatedLevel, 0.0f, 0.0f },
                      { Quantity::target, 0.0f, 0.0f } } },
        LevelCase { "SteadyAfter30Ticks", { ticks (30) }, { { Quantity::steadyLevel, 0.275f, 1.0e-3f } } },
        LevelCase { "SteadyAfter100Ticks", { ticks (100) }, { { Quantity::steadyLevel, 0.348f, 1.0e-3f } } },
        // sin (0.06) * 0.85
        LevelCase { "PulseFirstTick",
                    { pulse, ticks (1) },
                    { { Quantity::pulseActive, 1.0f, 0.0f },
                      { Quantity::pulsePhase, 0.06f, 1.0e-6f },
                      { Quantity::target, 0.050969f, 1.0e-4f } } },
        // sin (1.56) * 0.85
        LevelCase { "PulseTop", { pulse, ticks (26) }, { { Quantity::target, 0.849950f, 1.0e-4f } } },
        LevelCase { "PulseShapesTick52",
                    { pulse, ticks (52) },
                    { { Quantity::pulseActive, 1.0f, 0.0f },
                      { Quantity::pulsePhase, 3.12f, 1.0e-4f },
                      { Quantity::target, 0.018354f, 1.0e-4f } } },
        LevelCase { "PulseEndsOnTick53",
                    { pulse, ticks (53) },
                    { { Quantity::pulseActive, 0.0f, 0.0f },
                      { Quantity::pulsePhase, 0.0f, 0.0f },
                      { Quantity::target, 0.0f, 1.0e-4f } } },
        LevelCase {
            "PulsePeakTick39", { pulse, ticks (39) }, { { Quantity::animatedLevel, 0.607f, 1.0e-3f } } },
        LevelCase { "PulseRestartsFromZero",
                    { pulse, ticks (20), pulse },
                    { { Quantity::pulseActive, 1.0f, 0.0f }, { Quantity::pulsePhase, 0.0f, 0.0f } } },
        LevelCase { "RestartedPulseRuns52MoreTicks",
                    { pulse, ticks (20), pulse, ticks (52) },
                    { { Quantity::pulseActive, 1.0f, 0.0f }, { Quantity::pulsePhase, 3.12f, 1.0e-4f } } },
        LevelCase { "RestartedPulseEnds53TicksLater",
                    { pulse, ticks (20), pulse, ticks (53) },
                    { { Quantity::pulseActive, 0.0f, 0.0f } } },
        // 0.425 * (sin (0.14) + 1)
        LevelCase { "BreathingFirstTick",
                    { breatheOn, ticks (1) },
                    { { Quantity::breathPhase, 0.14f, 1.0e-6f }, { Quantity::target, 0.484306f, 1.0e-4f } } },
        // 34 * 0.14 = 4.76, just past 3π/2: the bottom of the cycle.
        LevelCase {
            "BreathingTrough", { breatheOn, ticks (34) }, { { Quantity::target, 0.000485f, 1.0e-4f } } },
        LevelCase {
            "BreathingBeforeWrap", { breatheOn, ticks (44) }, { { Quantity::breathPhase, 6.16f, 1.0e-4f } } },
        // 45 * 0.14 - 2π: one subtraction, not a reset to 0.
        LevelCase { "BreathingWrapsByTwoPi",
                    { breatheOn, ticks (45) },
                    { { Quantity::breathPhase, 0.016814f, 1.0e-4f } } },
        // sin (0.6) * 0.85 while the breathing phase runs on underneath.
        LevelCase { "PulseOverridesBreathing",
                    { breatheOn, pulse, ticks (10) },
                    { { Quantity::breathPhase, 1.4f, 1.0e-5f },
                      { Quantity::pulsePhase, 0.6f, 1.0e-5f },
                      { Quantity::target, 0.479946f, 1.0e-4f } } },
        // 0.425 * (sin (53 * 0.14 - 2π) + 1)
        LevelCase { "PulseEndTickTakesBreathingTarget",
                    { breatheOn, pulse, ticks (53) },
                    { { Quantity::pulseActive, 0.0f, 0.0f },
                      { Quantity::breathPhase, 1.136814f, 1.0e-4f },
                      { Quantity::target, 0.810602f, 1.0e-4f } } },
        LevelCase { "BreathingOffFallsToZeroWithRelease",
                    { breatheOn, ticks (10), breatheOff, ticks (1) },
                    { { Quantity::breathPhase, 1.4f, 1.0e-5f }, { Quantity::target, 0.0f, 1.0e-4f } } },
        LevelCase { "BreathingOffHoldsPhase",
                    { breatheOn, ticks (10), breatheOff, ticks (5) },
                    { { Quantity::breathPhase, 1.4f, 1.0e-5f }, { Quantity::target, 0.0f, 1.0e-4f } } },
        // 0.425 * (sin (1.54) + 1)
        LevelCase {
            "BreathingResumesWhereItStopped",
            { breatheOn, ticks (10), breatheOff, ticks (5), breatheOn, ticks (1) },
            { { Quantity::breathPhase, 1.54f, 1.0e-5f }, { Quantity::target, 0.849799f, 1.0e-4f } } }),
    [] (const testing::TestParamInfo<LevelCase>& testCase) { return std::string (testCase.param.name); });

// The animated level trails its target, so it peaks well after the target's top near tick 26. At
// tick 39 the target is sin (2.34) * 0.85 = 0.611, still above the level; at tick 40 it is 0.574,
// below the level of 0.607, and the level starts to fall.
TEST (GlowOverlayLevels, OpeningPulsePeaksOnTick39AndFadesByTick63)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.triggerPulse();

    std::vector<float> animated;

    for (auto i = 0; i < 100; ++i)
    {
        Access::tick (overlay);
        animated.push_back (Access::levels (overlay).animatedLevel);
    }

    const auto peak = std::max_element (animated.begin(), animated.end());
    // The vector counts from 0 and ticks from 1, hence the added 1.
    EXPECT_EQ (peak - animated.begin() + 1, 39);
    EXPECT_NEAR (*peak, 0.607f, 1.0e-3f);

    // The search starts at the peak, so it looks at the fall alone. Once the target is 0, a tick
    // leaves 65 percent of the level. If it never fell below 0.001, the result would be 101 and
    // the check would fail.
    const auto faded = std::find_if (peak, animated.end(), [] (float a) { return a < 0.001f; });
    EXPECT_EQ (faded - animated.begin() + 1, 63);
}

TEST (GlowOverlayLevels, BreathingCycleTakesAbout45Ticks)
{
    // 2π / 0.14 = 44.88 ticks: the phase wraps on the 45th tick, then again on the 90th.
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setBreathing (true);
    std::vector<int> wraps;
    // The phase grows by 0.14 per tick, so a value smaller than the one before can only come from
    // a wrap.
    auto previous = 0.0f;

    for (auto i = 1; i <= 100; ++i)
    {
        Access::tick (overlay);
        const auto phase = Access::levels (overlay).breathPhase;

        if (phase < previous)
            wraps.push_back (i);

        // After a wrap the phase has to land in the range from 0 up to, but not including, 2π.
        EXPECT_GE (phase, 0.0f);
        EXPECT_LT (phase, juce::MathConstants<float>::twoPi);
        previous = phase;
    }

    EXPECT_EQ (wraps, (std::vector<int> { 45, 90 }));
}

//==============================================================================
namespace
{
struct CentreCase
{
    const char* name;
    // Passed to setGlowCentre in order. An empty list leaves the overlay as constructed, which
    // tests the starting centre.
    std::vector<juce::Point<float>> calls;
    juce::Point<float> expected;
};

void PrintTo (const CentreCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlowCentre : public testing::TestWithParam<CentreCase>
{
};

// Whole-pixel mouse positions on the 413 x 438 window as the editor's timer passes them.
constexpr float px (int x)
{
    return static_cast<float> (x) / 413.0f;
}

constexpr float py (int y)
{
    return static_cast<float> (y) / 438.0f;
}
} // namespace

TEST_P (GlowCentre, MovesOnlyPastTheThreshold)
{
    const auto& c = GetParam();
    GlowOverlay overlay (glowfixtures::editorConfig());

    for (const auto& call : c.calls)
        overlay.setGlowCentre (call.x, call.y);

    const auto centre = Access::centre (overlay);
    EXPECT_NEAR (centre.x, c.expected.x, 1.0e-6f);
    EXPECT_NEAR (centre.y, c.expected.y, 1.0e-6f);
    // Compared exactly: the centre used for drawing and the one used for measuring the next move
    // must not drift apart.
    EXPECT_EQ (Access::lastCentre (overlay), centre);
}

INSTANTIATE_TEST_SUITE_P (
    Window413x438, GlowCentre,
    testing::Values (
        CentreCase { "StartsInTheMiddle", {}, { 0.5f, 0.5f } },
        CentreCase { "FourPixelsRightStays", { { px (200), 0.5f }, { px (204), 0.5f } }, { px (200), 0.5f } },
        CentreCase { "FivePixelsRightMoves", { { px (200), 0.5f }, { px (205), 0.5f } }, { px (205), 0.5f } },
        CentreCase { "SmallMovesAddUp",
                     { { px (200), 0.5f }, { px (202), 0.5f }, { px (204), 0.5f }, { px (205), 0.5f } },
                     { px (205), 0.5f } },
        CentreCase { "FourPixelsDownStays", { { 0.5f, py (223) } }, { 0.5f, 0.5f } },
        CentreCase { "FivePixelsDownMoves", { { 0.5f, py (224) } }, { 0.5f, py (224) } },
        CentreCase { "OutsideIsClamped", { { -0.3f, 1.7f } }, { 0.0f, 1.0f } },
        CentreCase { "ClampedRepeatDoesNotMove", { { 0.0f, 0.5f }, { -0.3f, 0.5f } }, { 0.0f, 0.5f } }),
    [] (const testing::TestParamInfo<CentreCase>& testCase) { return std::string (testCase.param.name); });

//==============================================================================
namespace
{
// The interval is 1000 / framesPerSecond in whole milliseconds, so 30 gives 33 and 60 gives 16. At
// 2000 the division gives 0, and a JUCE timer runs at 1 ms at the least. At zero or below the
// timer stays off, and a stopped timer reports an interval of 0.
struct TimerCase
{
    int framesPerSecond;
    bool running;
    int intervalMs;
};

void PrintTo (const TimerCase& c, std::ostream* os)
{
    *os << c.framesPerSecond << " frames per second";
}

class GlowTimer : public testing::TestWithParam<TimerCase>
{
};
} // namespace

TEST_P (GlowTimer, RunsAtTheConfiguredRate)
{
    auto config = glowfixtures::editorConfig();
    config.framesPerSecond = GetParam().framesPerSecond;
    GlowOverlay overlay (config);

    EXPECT_EQ (Access::timerRunning (overlay), GetParam().running);
    EXPECT_EQ (Access::timerInterval (overlay), GetParam().intervalMs);
}

INSTANTIATE_TEST_SUITE_P (FramesPerSecond, GlowTimer,
                          testing::Values (TimerCase { 30, true, 33 }, TimerCase { 60, true, 16 },
                                           TimerCase { 2000, true, 1 }, TimerCase { 0, false, 0 },
                                           TimerCase { -5, false, 0 }),
                          [] (const testing::TestParamInfo<TimerCase>& testCase)
                          {
                              const auto fps = testCase.param.framesPerSecond;
                              // Test names may not contain a minus sign, so -5 becomes minus5fps.
                              return (fps < 0 ? "minus" + std::to_string (-fps) : std::to_string (fps)) +
                                     "fps";
                          });

TEST (GlowOverlayTimer, ZeroFramesPerSecondStaysBlank)
{
    auto config = glowfixtures::editorConfig();
    config.framesPerSecond = 0;
    GlowOverlay overlay (config);
    overlay.setMaskImage (glowfixtures::bodyMask());
    overlay.setSize (413, 438);
    // With a pulse, breathing, a mask and a size all in place, the missing timer is the one thing
    // that keeps the overlay dark.
    overlay.triggerPulse();
    overlay.setBreathing (true);

    // Timer callbacks are delivered by the message loop, so it has to run for a wrongly started
    // timer to show itself. At 30 frames per second, 200 ms would bring about six ticks. JUCE
    // offers this call only when modal loops are permitted in the build, and it belongs on the
    // message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    EXPECT_EQ (Access::levels (overlay).steadyLevel, 0.0f);
    EXPECT_EQ (Access::levels (overlay).animatedLevel, 0.0f);
    EXPECT_TRUE (allTransparent (paintOverlay (overlay)));
}

TEST (GlowOverlayTimer, OwnTimerAnimates)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setSize (413, 438);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    // How many ticks fit into 200 ms depends on the machine, so the check asks for some light and
    // not for an amount.
    EXPECT_GT (Access::levels (overlay).steadyLevel, 0.0f);
}

//==============================================================================
TEST (GlowOverlayComponent, LetsTheMouseThroughAndDrawsOnTop)
{
    // Declared before its children, so they are destroyed first and take themselves out of a
    // parent that still exists.
    juce::Component window;
    juce::Component wheel;
    GlowOverlay overlay (glowfixtures::editorConfig());
    window.setSize (413, 438);
    window.setVisible (true);
    window.addAndMakeVisible (wheel);
    wheel.setBounds (96, 141, 52, 185);
    window.addAndMakeVisible (overlay);
    overlay.setBounds (window.getLocalBounds());
    overlay.toFront (false);

    EXPECT_EQ (window.getChildComponent (window.getNumChildComponents() - 1), &overlay);
    // JUCE may skip painting what lies behind an opaque component, so an overlay that claimed to
    // be opaque would blank the controls beneath it.
    EXPECT_FALSE (overlay.isOpaque());

    // The framework sends mouse events to the component that this finds.
    EXPECT_EQ (window.getComponentAt (120, 200), &wheel);
    // The overlay covers this point too, but it lies outside the wheel, so the search falls
    // through to the window itself.
    EXPECT_EQ (window.getComponentAt (20, 20), &window);
}

TEST (GlowOverlayPaint, DrawsNothingBeforeTheFirstTick)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setMaskImage (glowfixtures::bodyMask());
    overlay.setSize (413, 438);
    // The pulse is active but has not yet moved a level, so there is no light to draw.
    overlay.triggerPulse();

    EXPECT_TRUE (allTransparent (paintOverlay (overlay)));
    // Setting the mask and the size did not build the cache, and neither did a paint without
    // light; the work waits until there is something to cut.
    EXPECT_FALSE (Access::edgeCache (overlay).isValid());
}

TEST (GlowOverlayPaint, NoSizeNoGlowImage)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    Access::tick (overlay);
    // paintOverlay would ask for an image of the overlay's own size, which is 0 x 0 here, so the
    // target gets a size of its own.
    juce::Image target (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (target);
    overlay.paint (g);

    // The glow image is made when the overlay gets a size, so without one there is nothing to
    // render into, even though a tick has raised the level.
    EXPECT_FALSE (Access::glowImage (overlay).isValid());
    EXPECT_TRUE (allTransparent (target));
}

TEST (GlowOverlayPaint, EmptySizeKeepsThePreviousGlowImage)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setSize (40, 30);
    // Comparing two juce::Images asks whether they share the same pixel data, not whether they
    // look alike. Holding this copy also keeps that data alive, so a new image could not turn up
    // at the same address.
    const auto first = Access::glowImage (overlay);

    overlay.setSize (0, 30);
    EXPECT_EQ (Access::glowImage (overlay), first);

    // A usable size that differs from the last one must replace the image; one extra column is
    // enough.
    overlay.setSize (41, 30);
    EXPECT_EQ (Access::glowImage (overlay).getBounds(), juce::Rectangle<int> (41, 30));
    EXPECT_EQ (Access::glowImage (overlay).getFormat(), juce::Image::ARGB);
}

TEST (GlowOverlayPaint, WithoutMaskDrawsUnmasked)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setSize (41, 41);
    Access::tick (overlay);

    const auto picture = paintOverlay (overlay);

    EXPECT_FALSE (Access::edgeCache (overlay).isValid());
    // One tick brings the steady level to 0.0175, an alpha of about 4 in 255 at the centre of the
    // spot, so the check can only ask for more than nothing.
    EXPECT_GT (picture.getPixelAt (20, 20).getAlpha(), 0);
}

//==============================================================================
// Alpha of the rendered layers, from the colour stops of each gradient; 2 units of tolerance for the
// framework's rasterisation and its 8-bit lookup table.

namespace
{
struct ProbeCase
{
    const char* name;
    bool centred; // else the mouse-following spot alone
    int x, y;
    float expectedAlpha; // 0..255
};

void PrintTo (const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlowLayers : public testing::TestWithParam<ProbeCase>
{
};
} // namespace

// Both layers share one image, so a probe is clear only when one of them is dark. A baseLevel of 0
// keeps the steady spot out, and a peakLevel of 0 makes the pulse aim at 0 throughout.
TEST_P (GlowLayers, FollowTheColourStops)
{
    const auto& c = GetParam();
    auto config = glowfixtures::editorConfig();

    // Leave one layer dark: no steady glow, or no pulse.
    if (c.centred)
        config.baseLevel = 0.0f;
    else
        config.peakLevel = 0.0f;

    GlowOverlay overlay (config);
    overlay.setSize (413, 438);
    overlay.triggerPulse();
    // Puts the spot well left of the middle. The centred probes are still measured from the
    // middle, so they would fail if that glow followed the mouse.
    overlay.setGlowCentre (0.25f, 0.5f);

    // 39 ticks catch the pulse at its highest, and 100 ticks bring the steady level close to its
    // end value of 0.35.
    for (auto i = 0; i < (c.centred ? 39 : 100); ++i)
        Access::tick (overlay);

    // Renders without painting and without a mask, so the alpha read next is that of the gradient
    // before any cut.
    Access::renderGlow (overlay);
    // A pixel is sampled at its middle: x = 248 means 248.5, which is 42 from the centre at 206.5
    // and about one tenth of the radius of 416.1.
    const auto alpha = Access::glowImage (overlay).getPixelAt (c.x, c.y).getAlpha();
    EXPECT_NEAR (static_cast<float> (alpha), c.expectedAlpha, 2.0f);
}

// Centred glow: a = 0.606598 (tick 39 of the pulse), centre (206.5, 219), radius 0.95 * 438 = 416.1.
// Spot: s = 0.347928 (tick 100), centre (103.25, 219), radius 0.25 * 438 = 109.5.
INSTANTIATE_TEST_SUITE_P (
    Window413x438, GlowLayers,
    testing::Values (ProbeCase { "CentreIsWhiteAtLevel", true, 206, 219, 0.606598f * 255.0f },
                     ProbeCase { "CentredAtOneTenth", true, 248, 219, 0.85f * 0.606598f * 255.0f },
                     ProbeCase { "CentredAtOneQuarter", true, 310, 219, 0.6f * 0.606598f * 255.0f },
                     ProbeCase { "CentredAtFourTenths", true, 373, 219, 0.35f * 0.606598f * 255.0f },
                     ProbeCase { "SpotCentre", false, 103, 219, 0.347928f * 255.0f },
                     ProbeCase { "SpotAtThreeTenths", false, 136, 219, 0.45f * 0.347928f * 255.0f },
                     ProbeCase { "SpotAtHalf", false, 158, 219, 0.15f * 0.347928f * 255.0f },
                     ProbeCase { "SpotEndsAtItsRadius", false, 218, 219, 0.0f },
                     ProbeCase { "SpotIsRound", false, 103, 219 + 115, 0.0f }),
    [] (const testing::TestParamInfo<ProbeCase>& testCase) { return std::string (testCase.param.name); });

//==============================================================================
namespace
{
// A position in the overlay, not in the mask, with the cache value expected there: 0 hides the
// glow, 255 leaves it whole.
struct Probe
{
    int x, y, value;
};

struct CacheCase
{
    const char* name;
    // Rows in the notation of maskFromRows. The mask is centred in the overlay, so a 1 x 1 mask in
    // 41 x 41 covers (20, 20).
    std::vector<std::string> mask;
    juce::Image::PixelFormat format;
    int width, height, featherRadius;
    std::vector<Probe> probes;
};

void PrintTo (const CacheCase& c, std::ostream* os)
{
    *os << c.name;
}

class EdgeCache : public testing::TestWithParam<CacheCase>
{
};

// Around one covered pixel at (20, 20) with a radius of 8: (d / 8) * 255 truncated.
const std::vector<Probe> aroundOnePixel = {
    { 20, 20, 0 },   { 21, 20, 31 },  { 19, 20, 31 },  { 20, 21, 31 },  { 20, 19, 31 },  { 21, 21, 45 },
    { 19, 19, 45 },  { 22, 20, 63 },  { 24, 20, 127 }, { 20, 16, 127 }, { 28, 20, 255 }, { 12, 20, 255 },
    { 29, 20, 255 }, { 35, 20, 255 }, { 26, 26, 255 }, { 0, 0, 255 },   { 40, 40, 255 },
};
} // namespace

// A covered pixel gets 0, others get their distance to the nearest covered pixel, scaled by the
// radius and capped at 255. With a radius of 8, distance 1 gives 31.875, stored as 31, and a
// diagonal neighbour at 1.414 gives 45. The pixel at (26, 26) is 8.49 away, past the radius, and
// gets 255.
TEST_P (EdgeCache, RampsOutsideTheCoveredPixels)
{
    const auto& c = GetParam();
    auto config = glowfixtures::editorConfig();
    config.featherRadiusPx = c.featherRadius;
    GlowOverlay overlay (config);
    overlay.setMaskImage (maskFromRows (c.mask, c.format));
    overlay.setSize (c.width, c.height);
    // Without a tick there is no light, and the paint that follows would not build the cache.
    Access::tick (overlay);
    // The picture is dropped; the call is made because paint builds the cache.
    paintOverlay (overlay);

    ASSERT_TRUE (Access::edgeCacheValid (overlay));
    // A probe outside the cache would read 0 and pass for a covered pixel, so the size has to be
    // right before the probes run.
    ASSERT_EQ (Access::edgeCache (overlay).getBounds(), juce::Rectangle<int> (c.width, c.height));
    EXPECT_EQ (Access::edgeCache (overlay).getFormat(), juce::Image::SingleChannel);

    // Exact: the values are integers from the ramp's formula.
    for (const auto& p : c.probes)
        EXPECT_EQ (cacheAt (overlay, p.x, p.y), p.value) << "at " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P (
    SmallMasks, EdgeCache,
    testing::Values (
        CacheCase { "OnePixel", { "#" }, juce::Image::ARGB, 41, 41, 8, aroundOnePixel },
        CacheCase { "AlphaOneCoversLike255", { "+" }, juce::Image::ARGB, 41, 41, 8, aroundOnePixel },
        CacheCase { "SingleChannelMask", { "#" }, juce::Image::SingleChannel, 41, 41, 8, aroundOnePixel },
        CacheCase { "NoFeatherIsAHardEdge",
                    { "###", "###", "###" },
                    juce::Image::ARGB,
                    21,
                    21,
                    0,
                    { { 9, 9, 0 },
                      { 11, 11, 0 },
                      { 12, 10, 255 },
                      { 8, 10, 255 },
                      { 12, 12, 255 },
                      { 10, 8, 255 } } },
        // Offsets (42 - 1) / 2 = 20 and (41 - 1) / 2 = 20.
        CacheCase { "OddSizeOffsetsTruncate",
                    { "#" },
                    juce::Image::ARGB,
                    42,
                    41,
                    8,
                    { { 20, 20, 0 }, { 19, 20, 31 }, { 21, 20, 31 }, { 41, 20, 255 } } },
        CacheCase { "NearestCoveredPixelWins",
                    { "#...#" },
                    juce::Image::ARGB,
                    25,
                    21,
                    8,
                    { { 10, 10, 0 },
                      { 14, 10, 0 },
                      { 12, 10, 63 },
                      { 13, 10, 31 },
                      { 16, 10, 63 },
                      { 12, 11, 71 } } },
        // (d / 1000) * 255 truncated: 5 at 20 pixels, 7 at the corner (28.3 pixels away).
        CacheCase { "VeryWideFeather",
                    { "#" },
                    juce::Image::ARGB,
                    41,
                    41,
                    1000,
                    { { 20, 20, 0 }, { 21, 20, 0 }, { 40, 20, 5 }, { 0, 0, 7 } } },
        // Offsets (5 - 8) / 2 = -1 (toward zero): mask (0, 3) lies outside the image at (-1, 2), yet its ramp
        // reaches in; mask (4, 4) covers image (3, 3).
        CacheCase { "MaskLargerThanOverlay",
                    { "........", "........", "........", "#.......", "....#...", "........", "........",
                      "........" },
                    juce::Image::ARGB,
                    5,
                    5,
                    8,
                    { { 0, 2, 31 }, { 1, 2, 63 }, { 0, 1, 45 }, { 3, 3, 0 }, { 4, 3, 31 }, { 3, 0, 95 } } }),
    [] (const testing::TestParamInfo<CacheCase>& testCase) { return std::string (testCase.param.name); });

TEST (EdgeCacheLife, BuiltOncePerMaskAndRebuiltWhenTheSameMaskIsSetAgain)
{
    auto mask = maskFromRows ({ "#" });
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setMaskImage (mask);
    overlay.setSize (41, 41);
    // A single tick is enough light for paint to build the cache, and the cache's values do not
    // depend on the level.
    Access::tick (overlay);
    paintOverlay (overlay);
    ASSERT_EQ (cacheAt (overlay, 20, 20), 0);

    // The overlay shares the mask's pixels: a change shows only once the mask is set again.
    mask.setPixelAt (0, 0, juce::Colours::transparentBlack);
    // Nothing tells the overlay that the pixels changed, so this paint keeps the cache it already
    // has and the old covered pixel stays at 0.
    paintOverlay (overlay);
    EXPECT_EQ (cacheAt (overlay, 20, 20), 0);

    // Setting the identical image must still mark the cache as stale. A shortcut that skipped an
    // equal image would break this, because the changed mask and the kept one are the same object.
    overlay.setMaskImage (mask);
    EXPECT_FALSE (Access::edgeCacheValid (overlay));
    paintOverlay (overlay);
    EXPECT_TRUE (Access::edgeCacheValid (overlay));
    // The mask has no covered pixel left, so there is nothing to measure a distance to and the
    // glow stays whole.
    EXPECT_EQ (cacheAt (overlay, 20, 20), 255);
}

TEST (EdgeCacheLife, RebuiltAfterAResize)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setMaskImage (maskFromRows ({ "#" }));
    overlay.setSize (41, 41);
    Access::tick (overlay);
    paintOverlay (overlay);

    // The new size moves the centred mask: (45 - 1) / 2 = 22 and (43 - 1) / 2 = 21. Two pixels to
    // the left the ramp gives 2 / 8 * 255 = 63.
    overlay.setSize (45, 43);
    paintOverlay (overlay);

    ASSERT_EQ (Access::edgeCache (overlay).getBounds(), juce::Rectangle<int> (45, 43));
    EXPECT_EQ (cacheAt (overlay, 22, 21), 0);
    EXPECT_EQ (cacheAt (overlay, 20, 21), 63);
}

TEST (EdgeCacheLife, PaintCutsTheGlowWithTheCache)
{
    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setMaskImage (maskFromRows ({ "#" }));
    overlay.setSize (41, 41);

    // After one tick the alpha is about 4, and a ramp value of 31 would cut it to 0. Near the full
    // steady level enough is left beside the covered pixel to be told from 0.
    for (auto i = 0; i < 100; ++i)
        Access::tick (overlay);

    const auto picture = paintOverlay (overlay);

    // Hidden on the covered pixel, faint just beside it, brighter further out on the ramp.
    EXPECT_EQ (picture.getPixelAt (20, 20).getAlpha(), 0);
    EXPECT_GT (picture.getPixelAt (21, 20).getAlpha(), 0);
    // The ramp climbs from 31 to 95 between these two pixels, faster than the spot fades over the
    // same two pixels.
    EXPECT_LT (picture.getPixelAt (21, 20).getAlpha(), picture.getPixelAt (23, 20).getAlpha());
}

//==============================================================================
TEST (GlowMask, ScalesAlphaAndKeepsTheColour)
{
    juce::Image glow (juce::Image::ARGB, 3, 1, true);
    juce::Image cache (juce::Image::SingleChannel, 3, 1, true);
    const auto colour = juce::Colour::fromRGBA (120, 200, 40, 200);

    for (auto x = 0; x < 3; ++x)
        glow.setPixelAt (x, 0, colour);

    cache.setPixelAt (0, 0, juce::Colour::fromRGBA (0, 0, 0, 127));
    cache.setPixelAt (1, 0, juce::Colour::fromRGBA (0, 0, 0, 0));
    cache.setPixelAt (2, 0, juce::Colour::fromRGBA (0, 0, 0, 255));
    // Read back from the image instead of reusing the colour, because storing it premultiplied
    // rounds it. The last check can then ask for an exact match.
    const auto untouched = glow.getPixelAt (2, 0);

    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setMaskImage (maskFromRows ({ "#" }));
    // Image copies share their pixels, so the overlay works on the same data and the result can be
    // read from the local glow image.
    Access::setImages (overlay, glow, cache);
    Access::applyMask (overlay);

    // 200 * 127 / 255 = 99.6, floored. The colour survives within what 8-bit premultiplied pixels can hold
    // at that alpha (about 2.6 units per step).
    const auto scaled = glow.getPixelAt (0, 0);
    EXPECT_EQ (scaled.getAlpha(), 99);
    EXPECT_NEAR (scaled.getRed(), 120, 3);
    EXPECT_NEAR (scaled.getGreen(), 200, 3);
    EXPECT_NEAR (scaled.getBlue(), 40, 3);

    // A visibility of 0 must clear the colour as well as the alpha, since a premultiplied pixel
    // may not keep colour without alpha.
    EXPECT_EQ (glow.getPixelAt (1, 0).getARGB(), 0u);
    EXPECT_EQ (glow.getPixelAt (2, 0).getARGB(), untouched.getARGB());
}

//==============================================================================
// The overlay touches pixels through bitmap rows, searches the ramp row by row and renders and composites
// only where light can show. The references (helpers/GlowReference.h) do each step as it is defined, one
// pixel at a time; the overlay must give exactly the same bytes.

namespace
{

// A mask with soft, noisy alpha: many zeros, many low values (1 among them), some opaque pixels.
juce::Image noisyMask (int w, int h, juce::Image::PixelFormat format, juce::int64 seed)
{
    // A fixed seed gives the same mask on each run, so a failure can be repeated.
    juce::Random random (seed);
    juce::Image mask (format, w, h, true);

    for (auto y = 0; y < h; ++y)
    {
        for (auto x = 0; x < w; ++x)
        {
            const auto pick = random.nextInt (10);
            // Six picks in ten leave the pixel clear, two give an alpha from 1 to 8, and two give
            // anything from 0 to 255.
            const auto alpha = pick < 6 ? 0 : pick < 8 ? 1 + random.nextInt (8) : random.nextInt (256);
            mask.setPixelAt (x, y, juce::Colour::fromRGBA (200, 10, 90, static_cast<juce::uint8> (alpha)));
        }
    }

    return mask;
}

struct ReferenceCacheCase
{
    const char* name;
    // A function and not an image, so the mask is made in the test body and not while the table is
    // put together.
    std::function<juce::Image()> mask;
    int width, height, featherRadius;
};

void PrintTo (const ReferenceCacheCase& c, std::ostream* os)
{
    *os << c.name;
}

class EdgeCacheAgainstReference : public testing::TestWithParam<ReferenceCacheCase>
{
};
} // namespace

TEST_P (EdgeCacheAgainstReference, SameValues)
{
    const auto& c = GetParam();
    const auto mask = c.mask();
    auto config = glowfixtures::editorConfig();
    config.featherRadiusPx = c.featherRadius;
    GlowOverlay overlay (config);
    overlay.setMaskImage (mask);
    // The table's sizes give offsets of both signs. A 60 x 30 mask in 41 x 44 starts at (41 - 60)
    // / 2 = -9 across, cut toward zero, and at 7 down.
    overlay.setSize (c.width, c.height);
    // Builds the cache directly, so neither a tick nor a paint is needed.
    Access::rebuildMaskCache (overlay);

    EXPECT_TRUE (reference::sameBytes (Access::edgeCache (overlay),
                                       reference::edgeCache (mask, c.width, c.height, c.featherRadius)));
}

INSTANTIATE_TEST_SUITE_P (
    Masks, EdgeCacheAgainstReference,
    testing::Values (
        ReferenceCacheCase { "DeviceBodyInTheWindow", glowfixtures::bodyMask, 413, 438, 8 },
        ReferenceCacheCase { "DeviceBodyLargerThanOverlay", glowfixtures::bodyMask, 300, 351, 8 },
        ReferenceCacheCase { "DeviceBodyWideFeather", glowfixtures::bodyMask, 413, 438, 20 },
        ReferenceCacheCase { "NoisyArgb", [] { return noisyMask (64, 48, juce::Image::ARGB, 1); }, 80, 71,
                             5 },
        ReferenceCacheCase { "NoisySingleChannel",
                             [] { return noisyMask (64, 48, juce::Image::SingleChannel, 2); }, 81, 70, 8 },
        ReferenceCacheCase { "NoisyOneRadius", [] { return noisyMask (40, 40, juce::Image::ARGB, 3); }, 50,
                             50, 1 },
        ReferenceCacheCase { "NoisyNoFeather", [] { return noisyMask (40, 40, juce::Image::ARGB, 4); }, 50,
                             50, 0 },
        ReferenceCacheCase { "NoisyLargerThanOverlay",
                             [] { return noisyMask (60, 30, juce::Image::ARGB, 5); }, 41, 44, 8 }),
    [] (const testing::TestParamInfo<ReferenceCacheCase>& testCase)
    { return std::string (testCase.param.name); });

TEST (MaskStepAgainstReference, EveryAlphaColourAndVisibility)
{
    // Every stored alpha a, every visibility v, and every premultiplied red value up to 255 (the renderer
    // keeps colours at or below alpha; the conversions clamp the rest); green and blue vary alongside, so
    // the lowest alphas, where rounding matters most, are covered whole.
    juce::Image cache (juce::Image::SingleChannel, 256, 256, false);

    // Each column v holds visibility v in all rows, so one pass over the image pairs every
    // visibility with every red value.
    for (auto c = 0; c < 256; ++c)
        for (auto v = 0; v < 256; ++v)
            cache.setPixelAt (v, c, juce::Colour::fromRGBA (0, 0, 0, static_cast<juce::uint8> (v)));

    GlowOverlay overlay (glowfixtures::editorConfig());
    overlay.setMaskImage (maskFromRows ({ "#" }));
    // Counted instead of asserted inside the loop, so a failure tells how many of the 256 alphas
    // are affected.
    auto mismatches = 0;

    for (auto a = 0; a < 256; ++a)
    {
        // Left uninitialised, because the loops below write each pixel.
        juce::Image fast (juce::Image::ARGB, 256, 256, false);

        {
            // The inner block ends the direct access before the image is copied and masked.
            const juce::Image::BitmapData data (fast, juce::Image::BitmapData::writeOnly);

            // setARGB stores the parts as they are, with no premultiplying. The modulo by a + 1
            // keeps green and blue between 0 and a: with a = 3, c = 2 and v = 5, green is 19 % 4 =
            // 3 and blue is 3 - 11 % 4 = 0. Red is c itself and may exceed the alpha.
            for (auto c = 0; c < 256; ++c)
                for (auto v = 0; v < 256; ++v)
                    reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (v, c))
                        ->setARGB (static_cast<juce::uint8> (a), static_cast<juce::uint8> (c),
                                   static_cast<juce::uint8> ((c * 7 + v) % (a + 1)),
                                   static_cast<juce::uint8> (a - (c * 3 + v) % (a + 1)));
        }

        // A real copy of the pixels, taken before applyMask changes them; a plain assignment would
        // share them and compare the result with itself.
        auto slow = fast.createCopy();
        Access::setImages (overlay, fast, cache);
        Access::applyMask (overlay);
        reference::applyMask (slow, cache);

        if (!reference::sameBytes (fast, slow))
            ++mismatches;
    }

    EXPECT_EQ (mismatches, 0) << "alphas whose pixels differ";
}

namespace
{
struct FrameCase
{
    const char* name;
    float scale; // of the window's graphics, as on a scaled display
};

void PrintTo (const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class FramesAgainstReference : public testing::TestWithParam<FrameCase>
{
};

// A window with something under the glow, so that the composite has to blend.
juce::Image windowBackground (int w, int h)
{
    juce::Image window (juce::Image::ARGB, w, h, true);
    juce::Graphics g (window);
    // Both colours are opaque, and the gradient varies along the diagonal, so a glow drawn at the
    // wrong place would meet different pixels.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc8b9aa), 0.0f, 0.0f, juce::Colour (0xff50463c),
                                             static_cast<float> (w), static_cast<float> (h), false));
    g.fillAll();
    return window;
}
} // namespace

TEST_P (FramesAgainstReference, SameWindowPixels)
{
    const auto scale = GetParam().scale;
    const auto config = glowfixtures::editorConfig();
    // At a scale of 1.5 the width is 619.5 and has to be rounded to whole pixels, while the height
    // is exactly 657.
    const auto windowWidth = juce::roundToInt (413.0f * scale);
    const auto windowHeight = juce::roundToInt (438.0f * scale);
    // Neither window is cleared between frames, so the glows pile up in both and each frame starts
    // from the result of the last.
    auto window = windowBackground (windowWidth, windowHeight);
    auto expectedWindow = window.createCopy();

    GlowOverlay overlay (config);
    auto mask = glowfixtures::bodyMask();
    overlay.setMaskImage (mask);
    overlay.setSize (413, 438);
    overlay.triggerPulse();
    overlay.setBreathing (true);

    // Mouse over the device, at the window's edge, outside it; a new mask and two resizes in between.
    const struct
    {
        // Ticks run before the frame is painted, and they add up: the third frame is painted at
        // tick 39, the height of the pulse, and the sixth at tick 71, when the pulse is over and
        // breathing sets the level.
        int ticks;
        juce::Point<float> mouse;
        bool newMask;
        int width, height;
    } frames[] = {
        { 1, { 0.5f, 0.5f }, false, 413, 438 },   { 10, { 0.3f, 0.6f }, false, 413, 438 },
        { 28, { 0.1f, 0.05f }, false, 413, 438 }, { 1, { -0.2f, 0.5f }, false, 413, 438 },
        { 1, { 0.5f, 1.4f }, true, 413, 438 },    { 30, { 0.95f, 0.9f }, false, 413, 438 },
        { 5, { 0.95f, 0.9f }, false, 398, 421 },  { 40, { 0.7f, 0.2f }, false, 413, 438 },
    };

    for (const auto& frame : frames)
    {
        if (frame.newMask)
        {
            // The variable is replaced along with the overlay's mask, because the reference cache
            // below is built from it.
            mask = noisyMask (325, 386, juce::Image::ARGB, 7);
            overlay.setMaskImage (mask);
        }

        // For an unchanged size this does nothing in JUCE, so such frames reuse the cache and
        // would expose one that had gone stale.
        overlay.setSize (frame.width, frame.height);
        overlay.setGlowCentre (frame.mouse.x, frame.mouse.y);

        for (auto i = 0; i < frame.ticks; ++i)
            Access::tick (overlay);

        {
            // The Graphics object lives in its own block, so drawing is finished before the
            // window's bytes are compared.
            juce::Graphics g (window);
            g.addTransform (juce::AffineTransform::scale (scale));
            overlay.paint (g);
        }

        const auto levels = Access::levels (overlay);
        // The reference takes the overlay's own levels and centre, so this test judges rendering,
        // masking and compositing; the numbers behind them are covered by the level and centre
        // tests above.
        auto expectedGlow = reference::renderGlow (config, levels.animatedLevel, levels.steadyLevel,
                                                   Access::centre (overlay), frame.width, frame.height);
        reference::applyMask (expectedGlow,
                              reference::edgeCache (mask, frame.width, frame.height, config.featherRadiusPx));

        {
            juce::Graphics g (expectedWindow);
            g.addTransform (juce::AffineTransform::scale (scale));
            // Images are drawn with the opacity currently set, so it is fixed at full here before
            // the glow is drawn.
            g.setOpacity (1.0f);
            g.drawImageAt (expectedGlow, 0, 0);
        }

        // The glow is compared before the window, so a failure tells a rendering or mask
        // difference from one in the compositing. An assertion stops the loop, since the frames
        // after a mismatch would differ as well.
        ASSERT_TRUE (reference::sameBytes (Access::glowImage (overlay), expectedGlow))
            << "glow after " << frame.ticks;
        ASSERT_TRUE (reference::sameBytes (window, expectedWindow)) << "window after " << frame.ticks;
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, FramesAgainstReference,
                          testing::Values (FrameCase { "Unscaled", 1.0f }, FrameCase { "OneAndAHalf", 1.5f }),
                          [] (const testing::TestParamInfo<FrameCase>& testCase)
                          { return std::string (testCase.param.name); });
