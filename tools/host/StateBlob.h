#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// A saved state of the plug-in: XML in the framework's binary envelope, followed by whatever the
// plug-in's VST3 wrapper appends (its own trailer, kept byte for byte).
class StateBlob final
{
public:
    // Whether the plug-in takes the data as its state: the envelope and its text pass the same check as in
    // the plug-in's restore, the text is XML, and its root element is the plug-in's (compared without regard
    // to case, as the plug-in does). A failure says why.
    static juce::Result check (const juce::MemoryBlock& data);

    // Fails when check does.
    static std::optional<StateBlob> parse (const juce::MemoryBlock& data);

    StateBlob (StateBlob&&) noexcept = default;
    StateBlob& operator= (StateBlob&&) noexcept = default;

    std::optional<float> referenceDb() const;
    void setReferenceDb (float db);

    juce::MemoryBlock toMemoryBlock() const;

private:
    StateBlob (std::unique_ptr<juce::XmlElement> xml, juce::MemoryBlock trailer);

    static juce::Result read (const juce::MemoryBlock& data, std::unique_ptr<juce::XmlElement>& xml);

    std::unique_ptr<juce::XmlElement> root;
    juce::MemoryBlock trailer;

    JUCE_LEAK_DETECTOR (StateBlob)
};
