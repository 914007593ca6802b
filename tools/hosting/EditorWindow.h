#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A plain top-level window around a hosted plug-in's editor, as a DAW shows it: the window takes the
// editor's size whenever the editor changes it.
class EditorWindow final : public juce::Component
{
public:
    // Null when the plug-in has no editor.
    static std::unique_ptr<EditorWindow> open (juce::AudioPluginInstance& instance,
                                               juce::Point<int> position);

    ~EditorWindow() override;

    juce::AudioProcessorEditor& editor() noexcept { return *hostedEditor; }
    void* nativeHandle() const;

    void childBoundsChanged (juce::Component* child) override;

private:
    explicit EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow);

    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};
