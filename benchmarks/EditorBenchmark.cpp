#include "editor/OrvanteAudioProcessorEditor.h"
#include "engine/OrvanteAudioProcessor.h"
#include "helpers/GlowOverlayTestAccess.h"
#include "helpers/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A window as a user sees it while a vocal plays: both bars lit, the hover line up, the openings over, the
// glow breathing with the mouse over the device's left edge. It is visible, as a window is, and its
// repaint requests are collected as the window's peer collects them.
struct RunningWindow
{
    RunningWindow()
    {
        processor.inputLevelSlowDb = -24.0f;
        processor.outputLevelSlowDb = -29.0f;
        processor.signalPresent = true;
        editor.reset (dynamic_cast<OrvanteAudioProcessorEditor*> (processor.createEditorIfNeeded()));

        // The pointer stays where it is: the window goes where the pointer lies at (124, 263) in it, which
        // the refresh timer hands the glow as (0.3, 0.6).
        editor->setTopLeftPosition (juce::Desktop::getMousePosition() - juce::Point<int> (124, 263));
        editor->setVisible (true);
        repaints = &RepaintRecorder::attachTo (*editor);

        for (int tick = 0; tick < 30; ++tick)
            step();

        editor->hoveredComponent = &editor->zoneMeter;
        editor->zoneMeter.hoverZone = MeterZone::meterBody;
        step();
        paintFullFrame();
    }

    // Both timers' steps: the window's refresh and the glow's own frame.
    void step()
    {
        editor->timerCallback();
        GlowOverlayTestAccess::tick (*editor->glowOverlay);
    }

    void paintFullFrame()
    {
        repaints->takeRegion();
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
    }

    // What the window's peer does with the requests: clear the requested areas of its image and paint the
    // window clipped to them.
    void paintRequestedArea()
    {
        const auto region = repaints->takeRegion();

        for (const auto& area : region)
            frame.clear (area);

        juce::Graphics g (frame);
        g.reduceClipRegion (region);
        editor->paintEntireComponent (g, true);
    }

    ~RunningWindow()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    OrvanteAudioProcessor processor;
    std::unique_ptr<OrvanteAudioProcessorEditor> editor;
    RepaintRecorder* repaints = nullptr;
    juce::Image frame { juce::Image::ARGB, 413, 438, true };
};

void openWindow (benchmark::State& state, bool picturesCached)
{
    OrvanteAudioProcessor processor;
    juce::Image frame (juce::Image::ARGB, 413, 438, true);

    for (auto _ : state)
    {
        if (!picturesCached)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }

        auto* editor = processor.createEditorIfNeeded();
        {
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
        }

        state.PauseTiming();
        processor.editorBeingDeleted (editor);
        delete editor;
        state.ResumeTiming();
    }
}

void openWindowPicturesCached (benchmark::State& state)
{
    openWindow (state, true);
}

// The first window of a session decodes the pictures.
void openWindowPicturesDecoded (benchmark::State& state)
{
    openWindow (state, false);
}

// One tick of each timer and a repaint of the whole window, the glow included.
void timerTickAndFullFrame (benchmark::State& state)
{
    RunningWindow window;

    for (auto _ : state)
    {
        window.step();
        window.paintFullFrame();
    }
}

// The same ticks, then the repaint that the window would actually get: the union of the areas they ask for.
void timerTickAndRepaintedArea (benchmark::State& state)
{
    RunningWindow window;
    auto pixels = 0.0;

    for (auto _ : state)
    {
        window.step();
        window.paintRequestedArea();
    }

    window.step();

    for (const auto& area : window.repaints->takeRegion())
        pixels += static_cast<double> (area.getWidth() * area.getHeight());

    state.counters["pixels"] = pixels;
}

void paintAlone (benchmark::State& state, juce::Component& component, juce::Image& image)
{
    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paint (g);
        benchmark::ClobberMemory();
    }
}

void paintBackground (benchmark::State& state)
{
    RunningWindow window;
    paintAlone (state, *window.editor, window.frame);
}

void paintTargetWheel (benchmark::State& state)
{
    RunningWindow window;
    juce::Image image (juce::Image::ARGB, 52, 185, true);
    paintAlone (state, window.editor->targetWheel, image);
}

void paintPushWheel (benchmark::State& state)
{
    RunningWindow window;
    juce::Image image (juce::Image::ARGB, 47, 185, true);
    paintAlone (state, window.editor->pushWheel, image);
}

void paintZoneMeter (benchmark::State& state)
{
    RunningWindow window;
    juce::Image image (juce::Image::ARGB, 111, 185, true);
    paintAlone (state, window.editor->zoneMeter, image);
}

void paintHoverLine (benchmark::State& state)
{
    RunningWindow window;
    juce::Image image (juce::Image::ARGB, 300, 36, true);
    paintAlone (state, window.editor->hoverLabel, image);
}
} // namespace

BENCHMARK (openWindowPicturesCached)->Unit (benchmark::kMillisecond);
BENCHMARK (openWindowPicturesDecoded)->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickAndFullFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (timerTickAndRepaintedArea)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintBackground)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintTargetWheel)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintPushWheel)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintZoneMeter)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintHoverLine)->Unit (benchmark::kMicrosecond);
