#include "EditorSession.h"

#include <stdexcept>

EditorSession::EditorSession()
{
    openEditor = dynamic_cast<OrvanteAudioProcessorEditor*> (processor.createEditorIfNeeded());

    if (openEditor == nullptr)
        throw std::runtime_error ("the processor made no OrvanteAudioProcessorEditor");
}

EditorSession::~EditorSession()
{
    processor.editorBeingDeleted (openEditor);
    delete openEditor;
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
