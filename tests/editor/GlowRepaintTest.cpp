#include "helpers/EditorSession.h"
#include "helpers/GlowOverlayTestAccess.h"
#include "helpers/GlowReference.h"
#include "helpers/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// On each tick the overlay asks for a repaint of its lit rectangles alone when the window is drawn one to
// one, renders nothing where the window repaints none of them, and composites only within them. What
// reaches the screen must stay exactly what the glow's steps as defined give: the whole overlay repainted
// on every tick, both layers filled over the whole image, cut pixel by pixel and composited whole. Two
// windows are driven side by side, one with the overlay as built, one with that plain form in its place,
// and painted the way the framework's peer paints a window; their screens are compared after every frame.

using Access = GlowOverlayTestAccess;

namespace
{

// The window's pixels as the framework's Linux peer keeps them: the requested areas, in the display's
// pixels, painted together into an image of their bounds with the drawing clipped to them and scaled to
// the display, then copied onto the screen; the rest of the screen stays as it was.
class Screen final
{
public:
    Screen (juce::Component& windowToShow, double scaleToUse)
        : window (windowToShow)
    {
        setScale (scaleToUse);
    }

    // A display of another scale: the window is drawn again whole.
    void setScale (double newScale)
    {
        scale = newScale;
        const auto size = window.getLocalBounds() * scale;
        pixels = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        wholeRepaintDue = true;
    }

    // Returns how many of the display's pixels were painted.
    int paint (const juce::RectangleList<int>& requested)
    {
        juce::RectangleList<int> areas;

        for (const auto& r : wholeRepaintDue ? juce::RectangleList<int> (window.getLocalBounds()) : requested)
            areas.add (r.getIntersection (window.getLocalBounds()) * scale);

        wholeRepaintDue = false;
        const auto total = areas.getBounds();

        if (total.isEmpty())
            return 0;

        juce::Image image (juce::Image::ARGB, total.getWidth(), total.getHeight(), true);
        auto clip = areas;
        clip.offsetAll (-total.getX(), -total.getY());

        {
            juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition(), clip);
            context.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
            juce::Graphics g (context);
            window.paintEntireComponent (g, true);
        }

        auto painted = 0;

        for (const auto& r : areas)
        {
            const auto onScreen = r.getIntersection (pixels.getBounds());
            juce::Image::BitmapData from (image, onScreen.getX() - total.getX(),
                                          onScreen.getY() - total.getY(), onScreen.getWidth(),
                                          onScreen.getHeight());
            juce::Image::BitmapData to (pixels, onScreen.getX(), onScreen.getY(), onScreen.getWidth(),
                                        onScreen.getHeight(), juce::Image::BitmapData::writeOnly);

            for (auto y = 0; y < onScreen.getHeight(); ++y)
                std::memcpy (to.getLinePointer (y), from.getLinePointer (y),
                             static_cast<size_t> (onScreen.getWidth() * to.pixelStride));

            painted += onScreen.getWidth() * onScreen.getHeight();
        }

        return painted;
    }

    juce::Image pixels;

private:
    juce::Component& window;
    double scale = 1.0;
    bool wholeRepaintDue = true;
};

// The glow as its steps are defined, drawn from the state of the window's own overlay (which is hidden, so
// that it neither paints nor asks for repaints): the whole overlay repainted on every tick; in paint, both
// layers filled over the whole image, cut pixel by pixel and the whole image composited.
class PlainGlow final : public juce::Component
{
public:
    PlainGlow (GlowOverlay& overlayToFollow, const juce::Image& mask)
        : overlay (overlayToFollow)
        , config (OrvanteAudioProcessorEditor::glowSettings())
        , cache (reference::edgeCache (mask, overlay.getWidth(), overlay.getHeight(), config.featherRadiusPx))
    {
        setInterceptsMouseClicks (false, false);
    }

    void tick()
    {
        Access::tick (overlay);
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto levels = Access::levels (overlay);

        if (levels.animatedLevel < 0.001f && levels.steadyLevel < 0.001f)
            return;

        auto glow = reference::renderGlow (config, levels.animatedLevel, levels.steadyLevel,
                                           Access::centre (overlay), getWidth(), getHeight());
        reference::applyMask (glow, cache);
        g.setOpacity (1.0f);
        g.drawImageAt (glow, 0, 0);
    }

private:
    GlowOverlay& overlay;
    GlowConfig config;
    juce::Image cache;
};

// One open window with its screen; with a plain glow in place of the overlay's own painting when asked.
struct Window
{
    Window (bool plain, double scale)
        : repaints (RepaintRecorder::attachTo (session.editor()))
        , screen (session.editor(), scale)
    {
        auto& editor = session.editor();
        session.processor.inputLevelSlowDb = -24.0f;
        session.processor.outputLevelSlowDb = -29.0f;
        session.processor.signalPresent = true;

        if (plain)
        {
            plainGlow = std::make_unique<PlainGlow> (overlay(), editor.glowMaskImage);
            editor.glowOverlay->setVisible (false);
            editor.addAndMakeVisible (*plainGlow);
            plainGlow->setBounds (editor.getLocalBounds());
        }

        editor.setVisible (true);
        paint();
    }

    GlowOverlay& overlay() { return *session.editor().glowOverlay; }

    // The refresh tick, with the pointer where the frame puts it.
    void editorTick()
    {
        session.tick();
        handOnPointer();
    }

    void glowTick()
    {
        if (plainGlow != nullptr)
            plainGlow->tick();
        else
            Access::tick (overlay());
    }

    // The tick hands the overlay the display's real pointer, which other tests may move at any time: the
    // centre is set again to the frame's pointer, first from the far side so that the second call always
    // takes.
    void handOnPointer()
    {
        overlay().setGlowCentre (pointer.x < 0.5f ? 1.0f : 0.0f, pointer.y);
        overlay().setGlowCentre (pointer.x, pointer.y);
    }

    int paint() { return screen.paint (repaints.takeRegion()); }

    EditorSession session;
    RepaintRecorder& repaints;
    Screen screen;
    std::unique_ptr<PlainGlow> plainGlow;
    juce::Point<float> pointer { 0.5f, 0.5f };
};

struct Frame
{
    std::string what;
    std::function<void (Window&)> step;
};

std::vector<Frame> repeated (int count, const std::string& what, const std::function<void (Window&)>& step)
{
    std::vector<Frame> frames;

    for (auto i = 0; i < count; ++i)
        frames.push_back ({ what + " " + std::to_string (i + 1), step });

    return frames;
}

void append (std::vector<Frame>& frames, const std::vector<Frame>& more)
{
    frames.insert (frames.end(), more.begin(), more.end());
}

const auto bothTicks = [] (juce::Point<float> pointer)
{
    return [pointer] (Window& w)
    {
        w.pointer = pointer;
        w.editorTick();
        w.glowTick();
    };
};

// The device's outline in the window, from its mask: the first and the last column covered in a row.
juce::Range<int> deviceColumns (const OrvanteAudioProcessorEditor& editor, int y)
{
    const auto& mask = editor.glowMaskImage;
    const auto offX = (editor.getWidth() - mask.getWidth()) / 2;
    const auto offY = (editor.getHeight() - mask.getHeight()) / 2;
    juce::Range<int> covered;

    for (auto x = 0; x < mask.getWidth(); ++x)
        if (mask.getPixelAt (x, y - offY).getAlpha() > 0)
            covered = covered.isEmpty() ? juce::Range<int> (x + offX, x + offX + 1)
                                        : covered.withEnd (x + offX + 1);

    return covered;
}

// A repaint that something else in the window asks for: a square of 4 pixels inside the device, at a
// distance from its left or right edge (on the halo for negative distances), beside the pointer's light.
const auto repaintNearTheEdge = [] (bool left, int distance)
{
    return [left, distance] (Window& w)
    {
        auto& editor = w.session.editor();
        const auto device = deviceColumns (editor, 240);
        editor.repaint (left ? device.getStart() + distance : device.getEnd() - distance - 4, 240, 4, 4);
    };
};

// What a user sees in the first seconds: the opening pulse over breathing with the pointer moving over the
// window and beyond it, the two timers' repaints painted together and apart, the hover line, a pause in the
// signal, other repaints close to the halo, and the mask set again.
std::vector<Frame> firstSeconds()
{
    std::vector<Frame> frames;
    append (frames, repeated (20, "pulse, pointer over the device", bothTicks ({ 0.5f, 0.5f })));
    append (frames, repeated (6, "pulse, pointer on the left halo", bothTicks ({ 0.08f, 0.55f })));

    for (const auto left : { true, false })
        for (const auto distance : { -3, -2, -1, 0, 1, 2, 3, 5 })
            frames.push_back ({ "repaint " + std::to_string (distance) + " px inside the device's " +
                                    (left ? "left" : "right") + " edge",
                                repaintNearTheEdge (left, distance) });

    for (auto i = 0; i < 6; ++i)
    {
        frames.push_back ({ "refresh tick alone", [] (Window& w) { w.editorTick(); } });
        frames.push_back ({ "glow tick alone", [] (Window& w) { w.glowTick(); } });
    }

    append (frames, repeated (4, "pointer in the top left corner", bothTicks ({ 0.0f, 0.0f })));
    append (frames, repeated (4, "pointer beyond the bottom right", bothTicks ({ 1.0f, 1.0f })));
    append (frames, repeated (4, "pointer over the top edge", bothTicks ({ 0.62f, 0.07f })));

    frames.push_back ({ "hover line on the meter", [] (Window& w)
                        {
                            w.session.editor().hoveredComponent = &w.session.editor().zoneMeter;
                            w.session.editor().zoneMeter.hoverZone = MeterZone::meterBody;
                            w.editorTick();
                        } });
    frames.push_back ({ "input falls silent", [] (Window& w)
                        {
                            w.session.processor.inputLevelSlowDb = -60.0f;
                            w.session.processor.signalPresent = false;
                            w.editorTick();
                        } });
    append (frames, repeated (25, "breathing off", bothTicks ({ 0.3f, 0.6f })));

    frames.push_back ({ "signal again, mask set again", [] (Window& w)
                        {
                            w.session.processor.inputLevelSlowDb = -20.0f;
                            w.session.processor.signalPresent = true;
                            w.overlay().setMaskImage (w.session.editor().glowMaskImage);
                            w.editorTick();
                            w.glowTick();
                        } });
    append (frames, repeated (12, "breathing", bothTicks ({ 0.9f, 0.4f })));
    return frames;
}

struct DisplayCase
{
    const char* name;
    double scale;
};

void PrintTo (const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlowRepaint : public testing::TestWithParam<DisplayCase>
{
};
} // namespace

TEST_P (GlowRepaint, ScreenStaysThatOfTheWholeOverlayRepaint)
{
    const auto scale = GetParam().scale;
    Window built (false, scale);
    Window plain (true, scale);
    ASSERT_TRUE (reference::sameBytes (built.screen.pixels, plain.screen.pixels)) << "opened";

    const auto frames = firstSeconds();
    auto changedFrames = 0;
    auto builtPixels = 0;
    auto plainPixels = 0;

    for (const auto& frame : frames)
    {
        const auto before = plain.screen.pixels.createCopy();
        frame.step (built);
        frame.step (plain);
        builtPixels += built.paint();
        plainPixels += plain.paint();

        ASSERT_TRUE (reference::sameBytes (built.screen.pixels, plain.screen.pixels)) << frame.what;
        changedFrames += reference::sameBytes (before, plain.screen.pixels) ? 0 : 1;
    }

    // The frames show the glow moving, and one to one the overlay as built repaints well under the whole
    // overlay; scaled it repaints as much as the plain form.
    EXPECT_GT (changedFrames, static_cast<int> (frames.size()) / 2);

    if (scale == 1.0)
        EXPECT_LT (builtPixels, plainPixels * 3 / 4);
    else
        EXPECT_EQ (builtPixels, plainPixels);
}

INSTANTIATE_TEST_SUITE_P (Displays, GlowRepaint,
                          testing::Values (DisplayCase { "OneToOne", 1.0 },
                                           DisplayCase { "OneAndAHalf", 1.5 },
                                           DisplayCase { "OneAndAQuarter", 1.25 }),
                          [] (const testing::TestParamInfo<DisplayCase>& testCase)
                          { return std::string (testCase.param.name); });

TEST (GlowRepaint, ScreenStaysThatOfTheWholeOverlayRepaintAcrossDisplays)
{
    Window built (false, 1.0);
    Window plain (true, 1.0);
    const struct
    {
        double scale;
        int frames;
    } displays[] = { { 1.0, 8 }, { 1.5, 8 }, { 1.0, 8 }, { 1.25, 4 }, { 1.0, 4 } };

    for (const auto& display : displays)
    {
        // The window goes to the other display between a tick and its paint.
        for (auto* w : { &built, &plain })
        {
            w->editorTick();
            w->glowTick();
            w->screen.setScale (display.scale);
        }

        for (auto i = 0; i <= display.frames; ++i)
        {
            if (i > 0)
            {
                bothTicks ({ 0.2f, 0.8f }) (built);
                bothTicks ({ 0.2f, 0.8f }) (plain);
            }

            built.paint();
            plain.paint();
            ASSERT_TRUE (reference::sameBytes (built.screen.pixels, plain.screen.pixels))
                << "scale " << display.scale << ", frame " << i;
        }
    }
}
