/*
 * Builds an editor through EditorSession and checks it as a user would meet it: where the controls
 * sit, what lies under the mouse, what a release over the logo opens and which pixels get painted.
 * Mouse events are made by hand and passed straight to the components' handlers, so no real
 * pointer takes part. The logo tests that look for an opened page set up the opener and the
 * maker's address before the editor exists, then ask the opener what it was called with. Some
 * picture tests swap the background on the live editor and paint again.
 */
#include "helpers/EditorSession.h"
#include "helpers/MouseEvents.h"
#include "helpers/StandInOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace
{
constexpr auto makerVariable = "ORVANTE_MAKER_WEBSITE_URL";

// Sets the maker's address for one test, and puts back what was there.
class ScopedMakerWebsite final
{
public:
    // The environment belongs to the whole process, so a test holding one of these must not run
    // beside another thread that reads or sets the variable.
    explicit ScopedMakerWebsite (const char* value)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may refer to storage that setenv changes.
        if (const auto* old = std::getenv (makerVariable))
            saved = std::string (old);

        ::setenv (makerVariable, value, 1);
    }

    ~ScopedMakerWebsite()
    {
        // getenv returns null for an unset variable, so an empty optional records that state and
        // the variable is removed again instead of being left behind for later tests.
        if (saved.has_value())
            ::setenv (makerVariable, saved->c_str(), 1);
        else
            ::unsetenv (makerVariable);
    }

private:
    std::optional<std::string> saved;
};

// Compares with a newly made cursor of the standard type. JUCE treats standard cursors of the same
// type as equal, so object identity plays no part.
bool showsPointingHand (juce::Component& component)
{
    return component.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
}
} // namespace

TEST (EditorWindow, OpensAtItsFixedSizeWithTheControlsInTheirSlots)
{
    EditorSession session;
    auto& editor = session.editor();

    EXPECT_EQ (editor.getWidth(), 413);
    EXPECT_EQ (editor.getHeight(), 438);
    EXPECT_FALSE (editor.isResizable());
    EXPECT_TRUE (editor.isTimerRunning());
    // 33 ms between ticks is about 30 ticks per second (1000 / 33 = 30.3).
    EXPECT_EQ (editor.getTimerInterval(), 33);

    EXPECT_EQ (editor.targetWheel.getBounds(), juce::Rectangle<int> (96, 141, 52, 185));
    EXPECT_EQ (editor.zoneMeter.getBounds(), juce::Rectangle<int> (153, 141, 111, 185));
    EXPECT_EQ (editor.pushWheel.getBounds(), juce::Rectangle<int> (271, 141, 47, 185));
    EXPECT_EQ (editor.hoverLabel.getBounds(), juce::Rectangle<int> (56, 341, 300, 36));
    EXPECT_FALSE (editor.hoverLabel.isVisible());
    EXPECT_FALSE (editor.hoverTextVisible);
    EXPECT_EQ (editor.hoveredComponent, nullptr);

    // Bottom to top; the hover line and the glow let the mouse through to what lies beneath them.
    ASSERT_EQ (editor.getNumChildComponents(), 5);
    EXPECT_EQ (editor.getChildComponent (0), &editor.zoneMeter);
    EXPECT_EQ (editor.getChildComponent (1), &editor.targetWheel);
    EXPECT_EQ (editor.getChildComponent (2), &editor.pushWheel);
    EXPECT_EQ (editor.getChildComponent (3), &editor.hoverLabel);
    EXPECT_EQ (editor.getChildComponent (4), editor.glowOverlay.get());
    EXPECT_EQ (editor.glowOverlay->getBounds(), juce::Rectangle<int> (0, 0, 413, 438));

    for (auto* passive : { static_cast<juce::Component*> (&editor.hoverLabel),
                           static_cast<juce::Component*> (editor.glowOverlay.get()) })
    {
        // Both flags start as true, so the checks below fail if the call leaves them unwritten.
        auto clicks = true;
        auto clicksOnChildren = true;
        passive->getInterceptsMouseClicks (clicks, clicksOnChildren);
        EXPECT_FALSE (clicks);
        EXPECT_FALSE (clicksOnChildren);
    }

    // The framework hands a press to the component it finds under the mouse: through the glow, the controls.
    editor.setVisible (true);
    // getComponentAt finds nothing in an invisible component, hence the setVisible call. The
    // points lie near the middle of the controls: 96 + 26 = 122 and 141 + 92 = 233 for the target
    // wheel.
    EXPECT_EQ (editor.getComponentAt (122, 233), &editor.targetWheel);
    EXPECT_EQ (editor.getComponentAt (208, 233), &editor.zoneMeter);
    EXPECT_EQ (editor.getComponentAt (294, 233), &editor.pushWheel);
    // This point lies inside the hover line's bounds (x 56 to 355, y 341 to 376), yet the editor
    // itself is found there.
    EXPECT_EQ (editor.getComponentAt (206, 350), &editor);

    EXPECT_EQ (editor.zoneMeter.editor, &editor);
    EXPECT_EQ (editor.targetWheel.editor, &editor);
    EXPECT_EQ (editor.pushWheel.editor, &editor);
    EXPECT_EQ (editor.pushWheel.knobImage.getBounds(), juce::Rectangle<int> (99, 47));
    EXPECT_EQ (editor.zoneMeter.bracketHandleImage.getBounds(), juce::Rectangle<int> (40, 22));
    // 826 x 876 is exactly twice the 413 x 438 window, the ratio the picture tests below rely on.
    EXPECT_EQ (editor.backgroundImage.getBounds(), juce::Rectangle<int> (826, 876));
    EXPECT_EQ (editor.glowMaskImage.getBounds(), juce::Rectangle<int> (325, 386));
}

TEST (EditorWindow, MakesANewEditorOnEveryCall)
{
    // Declared before the editors and so destroyed after them: a JUCE editor keeps a reference to
    // its processor.
    OrvanteAudioProcessor processor;
    EXPECT_TRUE (processor.hasEditor());

    // createEditor hands ownership to the caller. Both editors are alive when their addresses are
    // compared, so reused memory cannot make them look the same.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    EXPECT_NE (dynamic_cast<OrvanteAudioProcessorEditor*> (first.get()), nullptr);
    EXPECT_NE (dynamic_cast<OrvanteAudioProcessorEditor*> (second.get()), nullptr);
    EXPECT_NE (first.get(), second.get());
}

struct LayoutCase
{
    int width;
    int height;
    int hoverLabelX; // (width - 300) / 2, truncated toward zero
};

// GoogleTest finds PrintTo by the argument's namespace, so it has to stand in the same namespace
// as the type. Without it a failure would show the case as raw bytes.
void PrintTo (const LayoutCase& layout, std::ostream* out)
{
    *out << layout.width << " x " << layout.height;
}

class EditorLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P (EditorLayout, KeepsTheControlsAndCentresTheHoverLineWithoutChangingItsVisibility)
{
    EditorSession session;
    auto& editor = session.editor();
    const auto [width, height, hoverLabelX] = GetParam();

    editor.setSize (width, height);
    EXPECT_EQ (editor.targetWheel.getBounds(), juce::Rectangle<int> (96, 141, 52, 185));
    EXPECT_EQ (editor.zoneMeter.getBounds(), juce::Rectangle<int> (153, 141, 111, 185));
    EXPECT_EQ (editor.pushWheel.getBounds(), juce::Rectangle<int> (271, 141, 47, 185));
    EXPECT_EQ (editor.hoverLabel.getBounds(), juce::Rectangle<int> (hoverLabelX, 341, 300, 36));
    EXPECT_FALSE (editor.hoverLabel.isVisible());

    // The first half resized a hidden line; from here it is shown, and the way back to 413 must
    // move it without hiding it.
    editor.showHoverText ("shown", true);
    editor.setSize (413, 438);
    EXPECT_TRUE (editor.hoverLabel.isVisible());
    EXPECT_EQ (editor.hoverLabel.getX(), 56);
}

// A width of 299 tells truncation from flooring: (299 - 300) / 2 is -0.5, which gives 0 and not
// -1. Narrower windows push the line past the left edge, and the height affects none of the
// expected values.
INSTANTIATE_TEST_SUITE_P (Sizes, EditorLayout,
                          testing::Values (LayoutCase { 413, 438, 56 }, LayoutCase { 600, 500, 150 },
                                           LayoutCase { 414, 438, 57 }, LayoutCase { 299, 200, 0 },
                                           LayoutCase { 100, 438, -100 }, LayoutCase { 20, 20, -140 }));

struct LogoPoint
{
    int x;
    int y;
    bool inLogo;
};

void PrintTo (const LogoPoint& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}

class LogoArea : public testing::TestWithParam<LogoPoint>
{
};

TEST_P (LogoArea, ShowsThePointingHandOnlyOverTheLogo)
{
    EditorSession session;
    auto& editor = session.editor();
    const auto point = GetParam();

    editor.mouseMove (mouseEvent (editor, { point.x, point.y }));
    EXPECT_EQ (showsPointingHand (editor), point.inLogo);

    // Moving away must take the pointing hand back, so the cursor is set on both sides of the
    // logo's border.
    editor.mouseMove (mouseEvent (editor, { 10, 10 }));
    EXPECT_FALSE (showsPointingHand (editor));
}

TEST_P (LogoArea, OpensTheProductListOnAReleaseOverTheLogo)
{
    // The opener and the address come before the session, so they are in place whenever the editor
    // reads them, and they are undone only after the editor is gone.
    StandInOpener opener;
    ScopedMakerWebsite website ("https://maker.example");
    EditorSession session;
    auto& editor = session.editor();
    const auto point = GetParam();

    // The release comes without a press before it; the position of the release alone decides.
    editor.mouseUp (mouseEvent (editor, { point.x, point.y }, leftButton));

    EXPECT_EQ (opener.waitForOpeners(), point.inLogo);

    if (point.inLogo)
        EXPECT_EQ (opener.calls(),
                   std::vector<std::vector<std::string>> { { "https://maker.example/all-plugins" } });
    else
        EXPECT_TRUE (opener.calls().empty());
}

// The points pin a rectangle of 40 x 65 pixels: x 186 to 225 and y 23 to 87 are inside, and one
// pixel further on each side is outside.
INSTANTIATE_TEST_SUITE_P (Corners, LogoArea,
                          testing::Values (LogoPoint { 186, 23, true }, LogoPoint { 225, 87, true },
                                           LogoPoint { 200, 50, true }, LogoPoint { 185, 50, false },
                                           LogoPoint { 226, 50, false }, LogoPoint { 200, 22, false },
                                           LogoPoint { 200, 88, false }, LogoPoint { 226, 87, false },
                                           LogoPoint { 225, 88, false }));

TEST (LogoLink, OpensForAnyButtonAndWhereverThePressBegan)
{
    StandInOpener opener;
    ScopedMakerWebsite website ("https://maker.example");
    EditorSession session;
    auto& editor = session.editor();

    // Pressed far away, dragged into the logo area and released there.
    editor.mouseDown (mouseEvent (editor, { 20, 400 }, leftButton));
    // The last argument is where the press began, so the event describes a drag and not a click on
    // the spot.
    editor.mouseDrag (mouseEvent (editor, { 200, 50 }, leftButton, juce::Point<int> (20, 400)));
    editor.mouseUp (mouseEvent (editor, { 200, 50 }, leftButton, juce::Point<int> (20, 400)));
    ASSERT_TRUE (opener.waitForOpeners());

    editor.mouseUp (mouseEvent (editor, { 200, 50 }, rightButton));
    ASSERT_TRUE (opener.waitForOpeners());

    // Two releases give two calls, so neither the press nor the drag opened anything by itself.
    EXPECT_EQ (opener.calls().size(), 2u);
}

TEST (LogoLink, AnEmptySettingOpensNothing)
{
    StandInOpener opener;
    ScopedMakerWebsite website ("");
    EditorSession session;

    // (200, 50) opens the list in the other tests, so the setting is what makes the difference
    // here.
    session.editor().mouseUp (mouseEvent (session.editor(), { 200, 50 }, leftButton));

    EXPECT_FALSE (opener.waitForOpeners());
    EXPECT_TRUE (opener.calls().empty());
}

TEST (EditorPictures, TheBackgroundFillsTheWindowAtHalfSize)
{
    EditorSession session;
    const auto picture = session.paint();
    const auto background = session.editor().backgroundImage;

    // A calm spot of the surround, away from the controls: the picture's pixel at twice the position.
    for (const auto point :
         { juce::Point<int> (10, 10), juce::Point<int> (400, 430), juce::Point<int> (60, 300) })
    {
        const auto shown = picture.getPixelAt (point.x, point.y);
        const auto source = background.getPixelAt (point.x * 2, point.y * 2);
        // Halving the picture blends neighbouring pixels, so the colour may stray a little from
        // the single source pixel.
        EXPECT_NEAR (shown.getRed(), source.getRed(), 3) << point.toString();
        EXPECT_NEAR (shown.getGreen(), source.getGreen(), 3) << point.toString();
        EXPECT_NEAR (shown.getBlue(), source.getBlue(), 3) << point.toString();
    }
}

TEST (EditorPictures, TheBackgroundFollowsTheDisplayScaleTheWindowSizeAndANewPicture)
{
    EditorSession session;
    auto& editor = session.editor();
    const auto background = editor.backgroundImage;

    // On a display of twice the density the picture is shown pixel for pixel (above the controls here).
    const auto dense = editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    // The loop reads both images at the same coordinates, so a difference in size has to stop the
    // test here.
    ASSERT_EQ (dense.getBounds(), background.getBounds());
    auto largestDifference = 0;

    // 270 rows at double density are 135 window rows, and the controls start at row 141.
    // Brightness is the largest of the three colour channels, so the comparison looks at that one.
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < dense.getWidth(); ++x)
            largestDifference = std::max (
                largestDifference,
                std::abs (static_cast<int> (dense.getPixelAt (x, y).getBrightness() * 255.0f) -
                          static_cast<int> (background.getPixelAt (x, y).getBrightness() * 255.0f)));

    EXPECT_LE (largestDifference, 1);

    // The last argument leaves the pixels uninitialised, so the clear that follows has to fill
    // them.
    juce::Image blue (juce::Image::RGB, 826, 876, false);
    blue.clear (blue.getBounds(), juce::Colours::blue);
    editor.backgroundImage = blue;
    editor.setSize (600, 500);

    const auto picture = session.paint();

    // (599, 499) lies outside the usual 413 x 438, so blue there shows that the picture is
    // stretched to the window and not drawn at a fixed half size.
    for (const auto corner : { juce::Point<int> (0, 0), juce::Point<int> (599, 499) })
    {
        const auto shown = picture.getPixelAt (corner.x, corner.y);
        EXPECT_GE (shown.getBlue(), 250) << corner.toString();
        EXPECT_LE (std::max (shown.getRed(), shown.getGreen()), 5) << corner.toString();
    }
}

TEST (EditorPictures, AMissingBackgroundFallsBackToTheWarmGreyFill)
{
    EditorSession session;
    auto& editor = session.editor();
    // A default-constructed juce::Image is null and has no pixels to draw.
    editor.backgroundImage = juce::Image();

    const auto picture = session.paint();

    for (const auto point :
         { juce::Point<int> (0, 0), juce::Point<int> (412, 437), juce::Point<int> (200, 50) })
        EXPECT_EQ (picture.getPixelAt (point.x, point.y).getARGB(), 0xffc8b9aau) << point.toString();

    // The controls still work.
    editor.targetWheel.mouseDown (mouseEvent (editor.targetWheel, { 20, 90 }, leftButton));
    editor.targetWheel.mouseDrag (
        mouseEvent (editor.targetWheel, { 20, 100 }, leftButton, juce::Point<int> (20, 90)));
    // The value is read from the processor and not from the wheel, so the check covers the way
    // from a 10 pixel drag to the stored setting.
    EXPECT_FLOAT_EQ (session.processor.targetDb.load(), -30.0f);
}
