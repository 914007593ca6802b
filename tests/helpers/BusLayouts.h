#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <vector>

// The arrangements a host may offer, and whether the plug-in must take them: stereo in and out only.
namespace buslayouts
{
struct Case
{
    juce::AudioChannelSet in, out;
    bool accepted;
};

inline std::vector<Case> cases()
{
    using Set = juce::AudioChannelSet;
    return {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };
}

// A VST3 host switches a bus off by deactivating it, not through its arrangement; through the hosting
// layer only the arrangements are asked.
inline void expectOnlyStereoAccepted (juce::AudioProcessor& processor, bool includeDisabledBuses = true)
{
    for (const auto& c : cases())
    {
        if (!includeDisabledBuses && (c.in.isDisabled() || c.out.isDisabled()))
            continue;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
} // namespace buslayouts
