#pragma once

#include "editor/OrvanteAudioProcessorEditor.h"
#include "engine/OrvanteAudioProcessor.h"

// A processor with its window open, made and closed the way a host does: createEditorIfNeeded, then
// editorBeingDeleted before the editor is deleted. The window can be closed and opened again, as a host
// does when the user closes and reopens the plug-in's view.
class EditorSession final
{
public:
    EditorSession();
    ~EditorSession();

    OrvanteAudioProcessorEditor& editor() noexcept { return *openEditor; }

    // Closes the window; the processor stays. Does nothing while it is closed.
    void closeEditor();

    // Opens a new window on the same processor, when it is closed.
    void reopenEditor();

    bool isOpen() const noexcept { return openEditor != nullptr; }

    // Runs the refresh timer's step, as the timer would.
    void tick (int count = 1);

    // The window as it is drawn, children included.
    juce::Image paint();

    OrvanteAudioProcessor processor;

private:
    OrvanteAudioProcessorEditor* openEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSession)
};
