#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// exp(-1 / (rate x seconds)), worked out in double precision.
double coefficient (double rate, double seconds)
{
    return std::exp (-1.0 / (rate * seconds));
}

struct PreparationCase
{
    double sampleRate;
    int blockSize;
    int latency;
    double levelCoeffFast, levelCoeffSlow;
    int transientRamp, pushRamp;
};

void PrintTo (const PreparationCase& c, std::ostream* out)
{
    *out << c.sampleRate << " Hz, " << c.blockSize << "-sample blocks";
}

class Preparation : public testing::TestWithParam<PreparationCase>
{
};

struct LatencyListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyNotifications;
    }

    int latencyNotifications = 0;
};
} // namespace

TEST_P (Preparation, SetsLatencyCoefficientsAndRamps)
{
    const auto& c = GetParam();
    OrvanteAudioProcessor p;
    p.prepareToPlay (c.sampleRate, c.blockSize);
    const auto s = ProcessorTestAccess::snapshot (p);

    EXPECT_EQ (p.getLatencySamples(), c.latency);
    EXPECT_NEAR (s.levelCoeffFast, c.levelCoeffFast, 2.0e-6);
    EXPECT_NEAR (s.levelCoeffSlow, c.levelCoeffSlow, 2.0e-6);
    EXPECT_EQ (ProcessorTestAccess::transientRampSteps (p), c.transientRamp);
    EXPECT_EQ (ProcessorTestAccess::pushRampSteps (p), c.pushRamp);

    EXPECT_NEAR (s.fastAttackCoeff, coefficient (c.sampleRate, 0.001), 1.0e-6);
    EXPECT_NEAR (s.fastReleaseCoeff, coefficient (c.sampleRate, 0.02), 1.0e-6);
    EXPECT_NEAR (s.slowAttackCoeff, coefficient (c.sampleRate, 0.025), 1.0e-6);
    EXPECT_NEAR (s.slowReleaseCoeff, coefficient (c.sampleRate, 0.15), 1.0e-6);
    EXPECT_NEAR (s.limiterAttackCoeff, coefficient (c.sampleRate, 0.0005), 1.0e-6);
    EXPECT_NEAR (s.limiterReleaseCoeff, coefficient (c.sampleRate, 0.05), 1.0e-6);
    EXPECT_EQ (s.currentSampleRate, c.sampleRate);

    EXPECT_NE (p.pushParameter, nullptr);
    EXPECT_NE (p.zoneWidthParameter, nullptr);
    EXPECT_EQ (p.pushParameter, p.apvts.getRawParameterValue (orvante::parameters::push.id));
    EXPECT_EQ (p.zoneWidthParameter, p.apvts.getRawParameterValue (orvante::parameters::zoneWidth.id));
}

INSTANTIATE_TEST_SUITE_P (
    RatesAndBlocks, Preparation,
    testing::Values (
        PreparationCase { 44100.0, 512, 220, 0.679092, 0.962039, 661, 882 },
        // 30 ms is shorter than one 2048-sample block: the fast follower is floored at one block.
        PreparationCase { 44100.0, 2048, 220, 0.367879, 0.856587, 661, 882 },
        PreparationCase { 44100.0, 64, 220, coefficient (44100.0 / 64.0, 0.03),
                          coefficient (44100.0 / 64.0, 0.3), 661, 882 },
        PreparationCase { 48000.0, 512, 240, coefficient (48000.0 / 512.0, 0.03),
                          coefficient (48000.0 / 512.0, 0.3), 720, 960 },
        PreparationCase { 96000.0, 512, 480, coefficient (96000.0 / 512.0, 0.03),
                          coefficient (96000.0 / 512.0, 0.3), 1440, 1920 }),
    [] (const testing::TestParamInfo<PreparationCase>& testCase)
    {
        return std::to_string (static_cast<int> (testCase.param.sampleRate)) + "Hz" +
               std::to_string (testCase.param.blockSize);
    });

TEST (PreparationLatency, HostIsToldOnlyWhenTheLatencyChanges)
{
    OrvanteAudioProcessor p;
    LatencyListener listener;
    p.addListener (&listener);

    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 220);
    EXPECT_EQ (listener.latencyNotifications, 1);

    p.releaseResources();
    p.prepareToPlay (44100.0, 1024);
    EXPECT_EQ (listener.latencyNotifications, 1);

    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 240);
    EXPECT_EQ (listener.latencyNotifications, 2);

    p.removeListener (&listener);
}

TEST (PreparationReset, RestartsTheSignalStateButNotThePublishedValues)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    testsignals::run (p, 2, 512, 40,
                      [] (int k) { return (k % 100 == 0) ? 1.0f : 0.3f * std::sin (0.05f * (float) k); });

    const auto before = ProcessorTestAccess::snapshot (p);
    ASSERT_NE (before.inputLevelState, 0.0f);
    ASSERT_NE (before.limiterEnvelope, 1.0f);

    p.prepareToPlay (44100.0, 512);
    const auto after = ProcessorTestAccess::snapshot (p);

    EXPECT_EQ (after.inputLevelState, 0.0f);
    EXPECT_EQ (after.inputSlowState, 0.0f);
    EXPECT_EQ (after.outputSlowState, 0.0f);
    EXPECT_EQ (after.fastEnvelope, 0.0f);
    EXPECT_EQ (after.slowEnvelope, 0.0f);
    EXPECT_EQ (after.rideGain, 1.0f);
    EXPECT_EQ (after.limiterEnvelope, 1.0f);
    EXPECT_EQ (after.transientCurrent, 1.0f);
    EXPECT_EQ (after.transientTarget, 1.0f);
    EXPECT_EQ (after.pushCurrent, 1.0f);
    EXPECT_EQ (after.pushTarget, 1.0f);

    EXPECT_EQ (after.inputLevelDb, before.inputLevelDb);
    EXPECT_EQ (after.inputLevelSlowDb, before.inputLevelSlowDb);
    EXPECT_EQ (after.outputLevelSlowDb, before.outputLevelSlowDb);
    EXPECT_EQ (after.zoneState, before.zoneState);
    EXPECT_EQ (after.signalPresent, before.signalPresent);

    // The look-ahead line was cleared: the first 220 samples come out silent.
    auto block = testsignals::make (2, 512, [] (int) { return 0.5f; });
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
    EXPECT_EQ (testsignals::peak (block, 0, 220), 0.0f);
    EXPECT_GT (testsignals::peak (block, 220, 292), 0.0f);
}
