/*
 * Owns the editor through a raw pointer that is null exactly while the window is closed, which
 * makes closing and reopening harmless to repeat.
 */
#include "EditorSession.h"

#include <stdexcept>
#include <utility>

EditorSession::EditorSession()
{
    reopenEditor();
}

// Runs before the members are destroyed, so the editor is gone while its processor still exists.
EditorSession::~EditorSession()
{
    closeEditor();
}

void EditorSession::closeEditor()
{
    if (openEditor == nullptr)
        return;

    processor.editorBeingDeleted (openEditor);
    delete std::exchange (openEditor, nullptr);
}

void EditorSession::reopenEditor()
{
    if (openEditor != nullptr)
        return;

    openEditor = dynamic_cast<OrvanteAudioProcessorEditor*> (processor.createEditorIfNeeded());

    if (openEditor == nullptr)
        throw std::runtime_error ("the processor made no OrvanteAudioProcessorEditor");
}

void EditorSession::tick (int count)
{
    for (int index = 0; index < count; ++index)
        openEditor->timerCallback();
}

juce::Image EditorSession::paint()
{
    return openEditor->createComponentSnapshot (openEditor->getLocalBounds(), true, 1.0f);
}
