#pragma once

#include <juce_core/juce_core.h>

// Where a VST3 bundle keeps its library, and which bundle the tools and tests load.
class Vst3Bundle final
{
public:
    // ORVANTE.vst3/Contents/x86_64-linux/ORVANTE.so, or .../x86_64-win/ORVANTE.vst3 on Windows.
    static juce::File libraryOf (const juce::File& bundle);

    // The given path when there is one, else the environment variable ORVANTE_VST3, else the fallback (this
    // build's bundle). Relative paths are taken from the working folder.
    static juce::File choose (const juce::String& explicitPath, const juce::File& fallback);

    static constexpr auto environmentVariable = "ORVANTE_VST3";

private:
    Vst3Bundle() = delete;
};
