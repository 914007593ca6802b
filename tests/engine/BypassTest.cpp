#include "engine/OrvanteAudioProcessor.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int lookAhead = 240;

// Runs the buffer through in blocks of blockSize; bypassed (b) says whether block b is bypassed.
void run (OrvanteAudioProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize,
          const std::function<bool (int)>& bypassed)
{
    juce::MidiBuffer midi;

    for (auto start = 0, b = 0; start < buffer.getNumSamples(); start += blockSize, ++b)
    {
        const auto n = std::min (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);

        if (bypassed (b))
            p.processBlockBypassed (block, midi);
        else
            p.processBlock (block, midi);
    }
}

float largestStep (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    auto largest = 0.0f;

    for (auto k = std::max (from, 1); k < to; ++k)
        largest =
            std::max (largest, std::abs (buffer.getSample (channel, k) - buffer.getSample (channel, k - 1)));

    return largest;
}
} // namespace

TEST (Bypass, PreparedWhileBypassedPassesTheDelayedInputFromTheStart)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (sampleRate, 256);

    const auto input = testsignals::sine (2, 8192, sampleRate, 523.0, 0.7f);
    auto output = input;
    run (p, output, 256, [] (int) { return true; });

    for (auto channel = 0; channel < 2; ++channel)
        for (auto k = 0; k < output.getNumSamples(); ++k)
            ASSERT_EQ (output.getSample (channel, k),
                       k < lookAhead ? 0.0f : input.getSample (channel, k - lookAhead))
                << channel << " " << k;
}

TEST (Bypass, FadesEitherWayAlsoWhenReversedHalfway)
{
    for (const auto blockSize : { 64, 512, 1000 })
    {
        OrvanteAudioProcessor p;
        p.prepareToPlay (sampleRate, 1024);

        // A steady tone in the zone, so that processed it is the tone raised by the default push of 4 dB.
        const auto input = testsignals::sine (2, 96000, sampleRate, 330.0, 0.04f);
        auto output = input;
        const auto samplesAt = [blockSize] (int block) { return block * blockSize; };

        // Bypass from 0.5 s to 1 s, then on again at 1.5 s for 10 ms only: it reverses in its fade.
        run (p, output, blockSize,
             [&] (int b)
             {
                 const auto at = samplesAt (b);
                 return (at >= 24000 && at < 48000) || (at >= 72000 && at < 72480);
             });

        const auto processed = largestStep (output, 0, 12000, 24000);
        const auto bypassed = largestStep (output, 0, 36000, 48000);
        ASSERT_GT (processed, 1.4f * bypassed) << blockSize;
        EXPECT_LE (largestStep (output, 0, 12000, 96000), 1.02f * processed) << blockSize;

        // Each fade takes 20 ms once the line it heads for carries current frames (5 ms).
        EXPECT_NEAR (output.getMagnitude (0, 30000, 4000), 0.04f, 1.0e-4f) << blockSize;
        EXPECT_NEAR (output.getMagnitude (0, 60000, 4000), 0.04f * 1.584893f, 2.0e-4f) << blockSize;
    }
}

TEST (Bypass, MetersKeepShowingTheSignal)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (sampleRate, 512);

    // Two seconds of a tone at -23 dB RMS, bypassed all along.
    auto tone = testsignals::sine (2, 96000, sampleRate, 440.0, 0.1f);
    run (p, tone, 512, [] (int) { return true; });

    const auto s = ProcessorTestAccess::snapshot (p);
    const auto toneDb = 20.0f * std::log10 (0.1f / std::sqrt (2.0f));
    EXPECT_NEAR (s.inputLevelDb, toneDb, 0.05f);
    EXPECT_NEAR (s.inputLevelSlowDb, toneDb, 0.05f);
    EXPECT_TRUE (s.signalPresent);
    EXPECT_EQ (s.zoneState, static_cast<int> (ZoneState::outside));

    // What leaves a bypassed plug-in is its input.
    EXPECT_NEAR (s.outputLevelSlowDb, toneDb, 0.05f);

    // The rider keeps its block-rate gain on the input, ready for the bypass to end: a 6 dB cut here.
    EXPECT_NEAR (20.0f * std::log10 (s.rideGain), -(toneDb - (-29.0f)), 0.05f);

    // Silence: the glow's flag goes out as it would without the bypass.
    auto silence = testsignals::make (2, 48000, [] (int) { return 0.0f; });
    run (p, silence, 512, [] (int) { return true; });
    EXPECT_FALSE (p.signalPresent.load());
}

TEST (Bypass, OneInputChannelPassesChannelZero)
{
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());

    OrvanteAudioProcessor p;
    ASSERT_TRUE (ProcessorTestAccess::forceLayout (p, monoIn));
    p.prepareToPlay (sampleRate, 512);

    const auto input = testsignals::sine (2, 4096, sampleRate, 700.0, 0.5f);
    auto output = input;
    run (p, output, 512, [] (int) { return true; });

    for (auto k = lookAhead; k < output.getNumSamples(); ++k)
    {
        ASSERT_EQ (output.getSample (0, k), input.getSample (0, k - lookAhead)) << k;
        ASSERT_EQ (output.getSample (1, k), 0.0f) << k;
    }
}
