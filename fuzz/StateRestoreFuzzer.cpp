#include "FuzzSupport.h"

#include "engine/OrvanteAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Restore, save, restore into a new instance, save, process: no crash, no hang, the second save equal to
// the first, parameters within their ranges, finite output from finite input.
namespace
{
juce::MemoryBlock save (OrvanteAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void requireParameterInRange (OrvanteAudioProcessor& p, const char* id, float minimum, float maximum)
{
    const auto value = p.apvts.getRawParameterValue (id)->load();
    fuzzsupport::require (std::isfinite (value) && value >= minimum && value <= maximum, id);
}

// A vocal-like test signal at ordinary levels, with a burst at full scale.
float testSample (int channel, int k)
{
    const auto level = k < 2048 ? 0.05f : (k < 3072 ? 1.0f : 0.2f);
    return level * std::sin (0.031f * static_cast<float> (k) + static_cast<float> (channel));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzzsupport::initialiseFramework();

    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // What a fresh instance saves: a refused state leaves exactly that, and is not processed again.
    static const auto freshSave = []
    {
        OrvanteAudioProcessor fresh;
        return save (fresh);
    }();

    OrvanteAudioProcessor first;
    first.setStateInformation (data, static_cast<int> (size));
    const auto firstSave = save (first);

    if (firstSave == freshSave)
        return 0;

    OrvanteAudioProcessor second;
    second.setStateInformation (firstSave.getData(), static_cast<int> (firstSave.getSize()));
    fuzzsupport::require (save (second) == firstSave, "the second save equals the first");

    requireParameterInRange (second, "push", -6.0f, 12.0f);
    requireParameterInRange (second, "bigBracketWidth", 2.0f, 30.0f);

    constexpr int blockSize = 512;
    second.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < blockSize; ++k)
                buffer.setSample (channel, k, testSample (channel, block * blockSize + k));

        second.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < blockSize; ++k)
                fuzzsupport::require (std::isfinite (buffer.getSample (channel, k)), "finite output");
    }

    second.releaseResources();
    return 0;
}
