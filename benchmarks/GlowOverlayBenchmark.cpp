#include "editor/GlowOverlay.h"
#include "helpers/GlowFixtures.h"
#include "helpers/GlowOverlayTestAccess.h"

#include <benchmark/benchmark.h>

namespace
{
using Access = GlowOverlayTestAccess;

// The overlay as the editor holds it a second after opening: full window, the device mask, the pulse
// under way over breathing, the mouse inside the window, the edge cache built by an earlier paint.
struct OpenWindow
{
    OpenWindow()
    {
        overlay.setMaskImage (glowfixtures::bodyMask());
        overlay.setBounds (0, 0, 413, 438);
        overlay.triggerPulse();
        overlay.setBreathing (true);
        overlay.setGlowCentre (0.3f, 0.6f);

        for (auto i = 0; i < 30; ++i)
            Access::tick (overlay);

        paint();
    }

    void paint()
    {
        juce::Graphics g (window);
        overlay.paint (g);
    }

    GlowOverlay overlay { glowfixtures::editorConfig() };

    // The window's backing image, as the framework paints it on Linux with shared-memory images.
    juce::Image window { juce::Image::ARGB, 413, 438, true };
};

// One frame of the overlay's own timer: the step, then the paint it asks for.
void glowFrame (benchmark::State& state)
{
    OpenWindow w;

    for (auto _ : state)
    {
        Access::tick (w.overlay);
        w.paint();
    }
}

void glowRender (benchmark::State& state)
{
    OpenWindow w;

    for (auto _ : state)
        Access::renderGlow (w.overlay);
}

void glowApplyMask (benchmark::State& state)
{
    OpenWindow w;

    for (auto _ : state)
        Access::applyMask (w.overlay);
}

// Runs whenever a mask is set or the size changes: the first paint pays for it.
void glowCacheBuild (benchmark::State& state)
{
    OpenWindow w;
    const auto mask = glowfixtures::bodyMask();

    for (auto _ : state)
    {
        w.overlay.setMaskImage (mask);
        Access::rebuildMaskCache (w.overlay);
    }
}
} // namespace

BENCHMARK (glowFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (glowRender)->Unit (benchmark::kMicrosecond);
BENCHMARK (glowApplyMask)->Unit (benchmark::kMicrosecond);
BENCHMARK (glowCacheBuild)->Unit (benchmark::kMillisecond);
