#include "editor/OrvanteAudioProcessorEditor.h"
#include "engine/OrvanteAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A window as a user sees it while a vocal plays: both bars lit, the hover line up, the openings over.
struct RunningWindow
{
    RunningWindow()
    {
        processor.inputLevelSlowDb = -24.0f;
        processor.outputLevelSlowDb = -29.0f;
        editor.reset (dynamic_cast<OrvanteAudioProcessorEditor*> (processor.createEditorIfNeeded()));

        for (int tick = 0; tick < 30; ++tick)
            editor->timerCallback();

        editor->hoveredComponent = &editor->zoneMeter;
        editor->zoneMeter.hoverZone = MeterZone::meterBody;
        editor->timerCallback();
    }

    ~RunningWindow()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    OrvanteAudioProcessor processor;
    std::unique_ptr<OrvanteAudioProcessorEditor> editor;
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

void timerTickAndFullFrame (benchmark::State& state)
{
    RunningWindow window;

    for (auto _ : state)
    {
        window.editor->timerCallback();
        juce::Graphics g (window.frame);
        window.editor->paintEntireComponent (g, true);
    }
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
BENCHMARK (paintBackground)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintTargetWheel)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintPushWheel)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintZoneMeter)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintHoverLine)->Unit (benchmark::kMicrosecond);
