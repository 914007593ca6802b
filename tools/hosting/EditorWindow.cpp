/*
 * Puts a plug-in's editor into a desktop window of the same size. open creates the editor, sizes
 * the window to it and shows it; from then on childBoundsChanged carries the editor's size changes
 * over to the window.
 */
#include "EditorWindow.h"

std::unique_ptr<EditorWindow> EditorWindow::open (juce::AudioPluginInstance& instance,
                                                  juce::Point<int> position)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
        return nullptr;

    std::unique_ptr<EditorWindow> window (new EditorWindow (std::move (editor)));
    window->setTopLeftPosition (position);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    // Showing the window attaches the plug-in's own view to it.
    window->setVisible (true);
    return window;
}

EditorWindow::EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow)
    : hostedEditor (std::move (editorToShow))
{
    setOpaque (true);
    addAndMakeVisible (*hostedEditor);
    setSize (hostedEditor->getWidth(), hostedEditor->getHeight());
}

// The plug-in's editor must go before its processor, and tells it so itself.
EditorWindow::~EditorWindow()
{
    hostedEditor.reset();
}

void* EditorWindow::nativeHandle() const
{
    // There is no peer, and so no handle, unless the window is on the desktop.
    auto* peer = getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

void EditorWindow::childBoundsChanged (juce::Component* child)
{
    // This cannot loop: resizing the window leaves the editor's bounds alone.
    if (child == hostedEditor.get())
        setSize (child->getWidth(), child->getHeight());
}
