#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
struct BadValue
{
    const char* name;
    float value;
};

void PrintTo (const BadValue& bad, std::ostream* os)
{
    *os << bad.name;
}

class NonFiniteSample : public testing::TestWithParam<BadValue>
{
};

float speech (int k)
{
    const auto t = static_cast<float> (k);
    return (0.3f + 0.25f * std::sin (0.0011f * t)) * std::sin (0.037f * t) + ((k % 4000) == 0 ? 0.9f : 0.0f);
}

bool allFinite (const ProcessorTestAccess::Snapshot& s)
{
    for (const auto value : { s.rideGain, s.inputLevelState, s.inputSlowState, s.outputSlowState,
                              s.fastEnvelope, s.slowEnvelope, s.transientCurrent, s.pushCurrent,
                              s.limiterEnvelope, s.inputLevelDb, s.inputLevelSlowDb, s.outputLevelSlowDb })
        if (!std::isfinite (value))
            return false;

    return true;
}
} // namespace

TEST_P (NonFiniteSample, CountsTheSameInEitherChannel)
{
    // Both channels carry the same signal; one processor gets the bad value on the left, the other on the
    // right. Every follower, envelope and published value must come out the same, and the audio mirrored.
    OrvanteAudioProcessor onLeft, onRight;

    for (auto* p : { &onLeft, &onRight })
        p->prepareToPlay (48000.0, 256);

    juce::MidiBuffer midi;

    for (auto block = 0; block < 60; ++block)
    {
        auto left = testsignals::make (2, 256, [block] (int k) { return speech (block * 256 + k); });
        auto right = left;

        if (block == 10)
        {
            left.setSample (0, 100, GetParam().value);
            right.setSample (1, 100, GetParam().value);
        }

        onLeft.processBlock (left, midi);
        onRight.processBlock (right, midi);

        ASSERT_TRUE (ProcessorTestAccess::snapshot (onLeft) == ProcessorTestAccess::snapshot (onRight))
            << "block " << block;

        for (auto k = 0; k < 256; ++k)
        {
            ASSERT_EQ (left.getSample (0, k), right.getSample (1, k)) << "block " << block << " sample " << k;
            ASSERT_EQ (left.getSample (1, k), right.getSample (0, k)) << "block " << block << " sample " << k;
            ASSERT_TRUE (std::isfinite (left.getSample (0, k))) << "block " << block << " sample " << k;
        }
    }

    EXPECT_TRUE (allFinite (ProcessorTestAccess::snapshot (onLeft)));
}

INSTANTIATE_TEST_SUITE_P (
    Values, NonFiniteSample,
    testing::Values (BadValue { "notANumber", std::numeric_limits<float>::quiet_NaN() },
                     BadValue { "plusInfinity", std::numeric_limits<float>::infinity() },
                     BadValue { "minusInfinity", -std::numeric_limits<float>::infinity() }),
    [] (const testing::TestParamInfo<BadValue>& testCase) { return std::string (testCase.param.name); });

TEST (FiniteExtremes, GiveFiniteOutputFromEveryStage)
{
    const struct
    {
        const char* name;
        std::function<float (int)> burst; // over 240 samples (5 ms) from sample 24000 on
    } cases[] = {
        { "alternating 3e38", [] (int k) { return (k % 2 == 0 ? 3.0e38f : -3.0e38f); } },
        { "largest float", [] (int) { return std::numeric_limits<float>::max(); } },
        { "1e30 against -1e30", [] (int k) { return k % 3 == 0 ? 1.0e30f : -1.0e30f; } },
    };

    for (const auto& c : cases)
    {
        OrvanteAudioProcessor p;
        setParameter (p.apvts, orvante::parameters::push.id, 12.0f);
        p.prepareToPlay (48000.0, 512);

        auto signal = testsignals::make (
            2, 48000, [&c] (int k) { return k >= 24000 && k < 24240 ? c.burst (k - 24000) : speech (k); });
        testsignals::processInBlocks (p, signal, 512);

        auto nonFinite = 0;

        for (auto channel = 0; channel < 2; ++channel)
            for (auto k = 0; k < signal.getNumSamples(); ++k)
                nonFinite += std::isfinite (signal.getSample (channel, k)) ? 0 : 1;

        EXPECT_EQ (nonFinite, 0) << c.name;
        EXPECT_TRUE (allFinite (ProcessorTestAccess::snapshot (p))) << c.name;

        // And the rider recovers: a second of speech later it is working on ordinary levels again.
        auto after = testsignals::make (2, 48000, speech);
        testsignals::processInBlocks (p, after, 512);
        EXPECT_LT (testsignals::peak (after, 24000, 24000), 2.0f) << c.name;
    }
}

TEST (Unprepared, ProcessingBeforePrepareToPlayGivesSilenceAndChangesNothing)
{
    OrvanteAudioProcessor p;
    const auto before = ProcessorTestAccess::snapshot (p);
    juce::MidiBuffer midi;

    auto block = testsignals::make (2, 512, speech);
    p.processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);

    block = testsignals::make (2, 512, speech);
    p.processBlockBypassed (block, midi);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);

    EXPECT_TRUE (ProcessorTestAccess::snapshot (p) == before);

    // Once prepared it works as ever: an impulse comes out the look-ahead later.
    p.prepareToPlay (48000.0, 512);
    auto impulse = testsignals::make (2, 512, [] (int k) { return k == 10 ? 0.5f : 0.0f; });
    p.processBlock (impulse, midi);
    EXPECT_GT (std::abs (impulse.getSample (0, 250)), 0.1f);
}

TEST (TargetCopy, NeverOverwritesATargetWrittenDuringABlock)
{
    // The audio thread runs one-sample blocks without a pause; the other thread sets a passing target and
    // then the trial's own, then stops the audio thread after the block in flight and looks at what a save
    // would store. A copy that loads targetDb and then stores it into referenceDb would now and then put
    // back the passing target, and so would one checked against the value it last saw: the trial's own
    // target comes round again and again.
    OrvanteAudioProcessor p;
    p.prepareToPlay (48000.0, 1);

    std::atomic<bool> quit { false }, holdRequested { false }, holding { false };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 1);
            block.clear();
            juce::MidiBuffer midi;

            while (!quit.load())
            {
                if (holdRequested.load())
                {
                    holding.store (true);

                    while (holdRequested.load())
                        std::this_thread::yield();

                    holding.store (false);
                    continue;
                }

                p.processBlock (block, midi);
            }
        });

    auto stale = 0;
    auto trials = 0;

    for (; trials < 20000; ++trials)
    {
        const auto value = -20.0f;
        p.setReferenceDb (-40.0f - static_cast<float> (trials % 8));
        p.setReferenceDb (value);
        holdRequested.store (true);

        while (!holding.load())
            std::this_thread::yield();

        stale += p.referenceDb.load() == value && p.targetDb.load() == value ? 0 : 1;
        holdRequested.store (false);

        while (holding.load())
            std::this_thread::yield();
    }

    quit.store (true);
    audio.join();
    EXPECT_EQ (stale, 0) << "of " << trials;
}
