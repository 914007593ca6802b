#pragma once

#include "editor/OrvanteAudioProcessorEditor.h"
#include "engine/OrvanteAudioProcessor.h"

// A processor with its window open, made and closed the way a host does: createEditorIfNeeded, then
// editorBeingDeleted before the editor is deleted.
class EditorSession final
{
public:
    EditorSession();
    ~EditorSession();

    OrvanteAudioProcessorEditor& editor() noexcept { return *openEditor; }

    // Runs the refresh timer's step, as the timer would.
    void tick (int count = 1);

    // The window as it is drawn, children included.
    juce::Image paint();

    OrvanteAudioProcessor processor;

private:
    OrvanteAudioProcessorEditor* openEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSession)
};
