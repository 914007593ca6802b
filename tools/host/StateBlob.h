#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// A saved state of the plug-in: XML in the framework's binary envelope, followed by whatever the
// plug-in's VST3 wrapper appends (its own trailer, kept byte for byte).
class StateBlob final
{
public:
    // Fails when the data does not start with an envelope that holds XML.
    static std::optional<StateBlob> parse (const juce::MemoryBlock& data);

    StateBlob (StateBlob&&) noexcept = default;
    StateBlob& operator= (StateBlob&&) noexcept = default;

    std::optional<float> referenceDb() const;
    void setReferenceDb (float db);

    juce::MemoryBlock toMemoryBlock() const;

private:
    StateBlob (std::unique_ptr<juce::XmlElement> xml, juce::MemoryBlock trailer);

    std::unique_ptr<juce::XmlElement> root;
    juce::MemoryBlock trailer;

    JUCE_LEAK_DETECTOR (StateBlob)
};
