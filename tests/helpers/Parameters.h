#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a parameter the way a host does: through its normalised value.
inline void setParameter (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (state.getParameterRange (id).convertTo0to1 (value));
}
