#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct PreparationCase
{
    double sampleRate;
    int blockSize;
    int latency;       // samples: the 5 ms look-ahead
    int pushRamp;      // samples: 20 ms
    int transientRamp; // samples: 15 ms
};

void PrintTo (const PreparationCase& c, std::ostream* out)
{
    *out << c.sampleRate << " Hz, " << c.blockSize << "-sample blocks";
}

class Preparation : public testing::TestWithParam<PreparationCase>
{
};

// Runs the signal through a freshly prepared processor in blocks and returns the output's left channel.
std::vector<float> renderAround (const PreparationCase& c, float targetDb, float zoneWidthDb, float pushDb,
                                 const std::function<float (int)>& signal, int numSamples)
{
    OrvanteAudioProcessor p;
    p.setReferenceDb (targetDb);
    setParameter (p.apvts, orvante::parameters::zoneWidth.id, zoneWidthDb);
    setParameter (p.apvts, orvante::parameters::push.id, pushDb);
    p.prepareToPlay (c.sampleRate, c.blockSize);
    auto buffer = testsignals::make (2, numSamples, signal);
    testsignals::processInBlocks (p, buffer, c.blockSize);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
}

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

TEST_P (Preparation, TimesFollowTheSampleRate)
{
    const auto& c = GetParam();

    {
        OrvanteAudioProcessor p;
        p.prepareToPlay (c.sampleRate, c.blockSize);
        EXPECT_EQ (p.getLatencySamples(), c.latency);
        EXPECT_EQ (ProcessorTestAccess::transientRampSteps (p), c.transientRamp);
        EXPECT_EQ (p.pushParameter, p.apvts.getRawParameterValue (orvante::parameters::push.id));
        EXPECT_EQ (p.zoneWidthParameter, p.apvts.getRawParameterValue (orvante::parameters::zoneWidth.id));
    }

    // The push starts at 0 dB after preparation and ramps in a straight line to +6 dB over 20 ms; the
    // output shows it one look-ahead later. A level of 1e-6 keeps the rider at unity (it reads as silence)
    // and never trips the transient detector (its envelopes stay at or below 0.000001).
    constexpr float tiny = 1.0e-6f;
    const auto pushed = renderAround (
        c, -31.0f, 4.0f, 6.0f, [] (int) { return tiny; }, c.latency + c.pushRamp + c.blockSize);
    const auto pushGain = std::pow (10.0, 6.0 / 20.0);
    EXPECT_EQ (pushed[(size_t) c.latency - 1], 0.0f);
    const auto rampEnd = c.latency + c.pushRamp - 1;
    EXPECT_NEAR (pushed[(size_t) rampEnd] / tiny, pushGain, 1.0e-4);
    EXPECT_LT (pushed[(size_t) rampEnd - 2] / tiny, pushGain - 1.0e-4);
    const auto halfway = c.latency + c.pushRamp / 2 - 1;
    EXPECT_NEAR (pushed[(size_t) halfway] / tiny, (1.0 + pushGain) / 2.0, 2.0e-3);

    // The ceiling: a 1 kHz tone peaking at 0.7 steps to a full-scale square and back, with the target and
    // a 30 dB zone around both levels, so that after the first second only the ceiling acts (the step is
    // too small for a transient). Its gain falls toward 0.891251 (-1 dBFS) with 0.5 ms when the square
    // enters the look-ahead, and recovers with 50 ms once the square has passed; the output divided by the
    // input that leaves the line with it shows the gain sample by sample.
    const auto second = static_cast<int> (c.sampleRate);
    const auto input = [second, &c] (int k)
    {
        const auto phase = std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * k / c.sampleRate);

        if (k >= second && k < 2 * second)
            return phase >= 0.0 ? 1.0f : -1.0f;

        return 0.7f * static_cast<float> (phase);
    };

    const auto out = renderAround (c, -3.0f, 30.0f, 0.0f, input, 3 * second);
    std::vector<float> gain (out.size(), 0.0f);
    std::vector<bool> readable (out.size(), false);

    for (auto k = c.latency; k < static_cast<int> (out.size()); ++k)
        if (const auto in = input (k - c.latency); std::abs (in) > 0.1f)
        {
            gain[(size_t) k] = out[(size_t) k] / in;
            readable[(size_t) k] = true;
        }

    // Samples from `start` until the gain has covered 1 - 1/e of its way from `from` to `to`.
    const auto timeConstant = [&] (int start, double from, double to)
    {
        const auto threshold = from + (to - from) * (1.0 - std::exp (-1.0));

        for (auto k = start; k < static_cast<int> (gain.size()); ++k)
            if (const auto g = static_cast<double> (gain[(size_t) k]);
                readable[(size_t) k] && ((to < from) ? g <= threshold : g >= threshold))
                return k - start;

        return -1;
    };

    const auto ceiling = 0.891251;
    EXPECT_NEAR (gain[(size_t) second - 10], 1.0, 1.0e-4);
    EXPECT_NEAR (timeConstant (second, 1.0, ceiling), 0.0005 * c.sampleRate, 3.0);
    EXPECT_NEAR (gain[(size_t) (2 * second - 10)], ceiling, 1.0e-4);
    EXPECT_NEAR (timeConstant (2 * second, ceiling, 1.0), 0.05 * c.sampleRate, 3.0);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Preparation,
                          testing::Values (PreparationCase { 44100.0, 512, 220, 882, 661 },
                                           PreparationCase { 44100.0, 2048, 220, 882, 661 },
                                           PreparationCase { 44100.0, 64, 220, 882, 661 },
                                           PreparationCase { 48000.0, 512, 240, 960, 720 },
                                           PreparationCase { 96000.0, 512, 480, 1920, 1440 }),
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
