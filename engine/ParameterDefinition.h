#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvante
{
// A host parameter of the plug-in: a level in dB over a linear range, shown with one decimal and " dB".
struct ParameterDefinition
{
    const char* id;
    const char* name;
    float minimumDb;
    float maximumDb;
    float stepDb;
    float defaultDb;

    juce::NormalisableRange<float> range() const;

    // The framework's parameter for the processor's parameter tree.
    std::unique_ptr<juce::AudioParameterFloat> create() const;
};

namespace parameters
{
// Output gain after the rider and the transient softener.
inline constexpr ParameterDefinition push { "push", "Push", -6.0f, 12.0f, 0.1f, 4.0f };

// The ride zone's full width around the target level. The ID is older than the name and stays as it is:
// saved projects and host automation carry it.
inline constexpr ParameterDefinition zoneWidth { "bigBracketWidth", "Zone Width", 2.0f, 30.0f, 0.1f, 4.0f };

// The target level is no host parameter (it travels in the saved state); this is where it starts.
inline constexpr float defaultTargetDb = -31.0f;
} // namespace parameters
} // namespace orvante
