/*
 * Checks how the rider turns an input level into a gain, how fast that gain moves, and what levels
 * and states the processor publishes along the way. The zone rule, the ride time and the ramp are
 * first tried on their own, with numbers worked out by hand. The later tests run whole processors:
 * they set parameters or a bus layout, call prepareToPlay, feed blocks and read the results
 * between blocks. Constant input is used wherever a number is predicted, since its level is known
 * exactly. The closing tests cover empty blocks, one input channel and none.
 */
#include "engine/GainRules.h"
#include "engine/LevelMath.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Amplitude ratio for a level in dB, so -31 dB gives about 0.0282. The power is taken in double
// and narrowed once at the end.
float decibelsToLinear (double db)
{
    return static_cast<float> (std::pow (10.0, db / 20.0));
}
} // namespace

// Takes the rule through each state and both edges of the zone, which still count as inside. At
// -50 the level is 17 dB under lo, and 17 x sqrt (1 - 17 / 25) = 9.617 dB of lift. Above hi the
// cut is the full excess, 9 dB at -20, but it stops at 24 dB: 0 dB is 29 dB over and still gets
// -24. At -58 the lift has shrunk to nothing, and just below that the level counts as silent.
TEST (ZoneRule, TargetMinus31WidthFour)
{
    // lo = -33, hi = -29, lo + 58 = 25.
    const struct
    {
        float inputDb;
        ZoneState state;
        float correctionDb;
        float gain;
    } cases[] = {
        { -33.0f, ZoneState::inside, 0.0f, 1.0f },
        { -29.0f, ZoneState::inside, 0.0f, 1.0f },
        { -31.0f, ZoneState::inside, 0.0f, 1.0f },
        { -50.0f, ZoneState::outside, 9.617f, 3.0257f },
        { -57.5f, ZoneState::farOutside, 3.453f, decibelsToLinear (3.453) },
        { -58.0f, ZoneState::farOutside, 0.0f, 1.0f },
        { -58.1f, ZoneState::silent, 0.0f, 1.0f },
        { -70.0f, ZoneState::silent, 0.0f, 1.0f },
        { -20.0f, ZoneState::outside, -9.0f, 0.35481f },
        { -5.0f, ZoneState::outside, -24.0f, 0.063096f },
        { 0.0f, ZoneState::farOutside, -24.0f, 0.063096f },
    };

    for (const auto& c : cases)
    {
        const auto zone = orvante::decideZone (c.inputDb, -31.0f, 4.0f);
        EXPECT_EQ (zone.state, c.state) << c.inputDb;
        EXPECT_NEAR (zone.correctionDb, c.correctionDb, 2.0e-3f) << c.inputDb;
        // The tolerance scales with the gain because the gains run from 0.063 to 3.03. A relative
        // 2.0e-4 is about 0.0017 dB, in line with the tolerance on the correction.
        EXPECT_NEAR (zone.gain, c.gain, 2.0e-4f * c.gain) << c.inputDb;
    }
}

TEST (ZoneRule, RideTimeRunsFromTenToTwentyMilliseconds)
{
    EXPECT_NEAR (orvante::rideTimeSeconds (2.0f), 0.010f, 1.0e-7f);
    // 2 dB into the 28 dB span from 2 to 30: 10 ms + 10 ms x 2 / 28 = 10.714 ms.
    EXPECT_NEAR (orvante::rideTimeSeconds (4.0f), 0.010714f, 1.0e-6f);
    EXPECT_NEAR (orvante::rideTimeSeconds (30.0f), 0.020f, 1.0e-7f);
}

TEST (LevelRider, RideTimeFollowsTheZoneWidthInAnyBlockLength)
{
    // A steady level 5 dB under the zone's lower edge is lifted; when the target moves onto the level the
    // ride gain falls back to unity as a one-pole step per block, with the ride time (10 ms at a width of 2
    // dB, rising linearly to 20 ms at 30 dB) whatever the block length. The gain at each block's first sample
    // is on the output one look-ahead later; two successive blocks give the step, and the step the time
    // constant.
    const struct
    {
        float width;
        int blockSize;
        double rideMs;
    } cases[] = { { 2.0f, 64, 10.0 },
                  { 4.0f, 64, 10.714 },
                  { 4.0f, 512, 10.714 },
                  { 30.0f, 64, 20.0 },
                  { 30.0f, 512, 20.0 } };

    constexpr double sampleRate = 44100.0;
    constexpr float level = 0.01f; // -40 dBFS, steady: no transient once the onset has passed

    for (const auto& c : cases)
    {
        OrvanteAudioProcessor p;
        setParameter (p.apvts, orvante::parameters::zoneWidth.id, c.width);
        // Without push the steady output is the level times the ride gain, which is what gainAt
        // relies on when it divides by the level.
        setParameter (p.apvts, orvante::parameters::push.id, 0.0f);
        // Puts the lower edge 5 dB above the level at any width. With a width of 4 the target is
        // -33 and the zone runs from -35 to -31, against a level of -40.
        p.setReferenceDb (-40.0f + c.width / 2.0f + 5.0f);
        p.prepareToPlay (sampleRate, 2048);
        const auto latency = p.getLatencySamples();
        // Two seconds in whole blocks, 172 of them at a block size of 512, so that the lift has
        // settled before the target moves.
        const auto settle = static_cast<int> (2.0 * sampleRate) / c.blockSize;
        testsignals::run (p, 2, c.blockSize, settle, [] (int) { return level; });

        // The level now sits in the middle of the zone, so the rule asks for unity from the next
        // block on, and that block is the first one in out.
        p.setReferenceDb (-40.0f);

        // The gain of block b's first sample leaves the line `latency` samples later.
        const auto numBlocks = (latency + 2 * c.blockSize) / c.blockSize + 1;
        // The rounding up makes the buffer longer than latency + 2 blocks, so gainAt (1), which
        // reads at blockSize + latency, stays inside it also when the latency is no multiple of
        // the block size.
        auto out = testsignals::make (2, numBlocks * c.blockSize, [] (int) { return level; });
        testsignals::processInBlocks (p, out, c.blockSize);
        const auto gainAt = [&] (int b) {
            return static_cast<double> (out.getSample (0, b * c.blockSize + latency)) /
                   static_cast<double> (level);
        };
        const double gains[] = { gainAt (0), gainAt (1) };

        // The gain must still be clearly above unity here, because the step below divides by its
        // distance from 1.
        EXPECT_GT (gains[0], 1.05) << c.width << " dB, " << c.blockSize;

        // (g1 - 1) / (g0 - 1) is the per-block coefficient exp (-blockLength / (rate x rideTime)).
        const auto perBlock = (gains[1] - 1.0) / (gains[0] - 1.0);
        // Solves the coefficient for the time. At a block size of 64 and 10 ms it is exp (-1.451 /
        // 10) = 0.865, whose negative logarithm leads back to 10 ms.
        const auto rideMs = -1000.0 * c.blockSize / (sampleRate * std::log (perBlock));
        EXPECT_NEAR (rideMs, c.rideMs, 0.01 * c.rideMs) << c.width << " dB, " << c.blockSize;
    }
}

// A ramp over 4 samples from 1 to 2 climbs by 0.25 a call. The first call returns the start value
// itself, so the end value only comes with the fifth call, one past the ramp's length.
TEST (LevelRider, GainRampsLinearlyAcrossTheBlock)
{
    orvante::RideRamp ramp (1.0f, 2.0f, 4);
    const float expected[] = { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

    for (const auto gain : expected)
        EXPECT_FLOAT_EQ (ramp.next(), gain);
}

// No parameter is set, so the expected gains hold for the default target of -31 and a zone 4 dB
// wide; changing those defaults means working the table out again. At -50.5 the level is 17.5 dB
// under the lower edge and is lifted, although signalPresent is already false there.
TEST (LevelRider, SteadyLevelsSettleOnTheZoneRule)
{
    // Constant input makes the block RMS exactly the level; the rider settles on the zone rule's gain.
    const struct
    {
        double levelDb;
        ZoneState state;
        float rideGain;
        bool signalPresent;
    } cases[] = {
        { -31.0, ZoneState::inside, 1.0f, true },
        { -50.5, ZoneState::outside, decibelsToLinear (17.5 * std::sqrt (1.0 - 17.5 / 25.0)), false },
        { -20.0, ZoneState::outside, 0.35481f, true },
        { 0.0, ZoneState::farOutside, 0.063096f, true },
        { -58.1, ZoneState::silent, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        OrvanteAudioProcessor p;
        p.prepareToPlay (44100.0, 512);
        const auto level = decibelsToLinear (c.levelDb);
        // 300 blocks are about 3.5 s. The slow level needs that long: its coefficient of 0.962 per
        // block leaves about 1.0e-5 of the starting error, well within the 1.0e-3 dB allowed.
        testsignals::run (p, 2, 512, 300, [level] (int) { return level; });

        const auto s = ProcessorTestAccess::snapshot (p);
        EXPECT_NEAR (s.inputLevelDb, c.levelDb, 1.0e-3) << c.levelDb;
        EXPECT_NEAR (s.inputLevelSlowDb, c.levelDb, 1.0e-3) << c.levelDb;
        EXPECT_EQ (s.zoneState, static_cast<int> (c.state)) << c.levelDb;
        EXPECT_NEAR (s.rideGain, c.rideGain, 2.0e-4f * c.rideGain) << c.levelDb;
        EXPECT_EQ (s.signalPresent, c.signalPresent) << c.levelDb;
        EXPECT_EQ (s.referenceDb, -31.0f);
    }
}

TEST (LevelRider, InputLevelIsTheLouderSideAndFollowsWithTheFastCoefficient)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 512);

    auto block = testsignals::make (2, 512, [] (int) { return 0.1f; });
    // Only the left side is doubled to 0.2. Averaging the two sides would give 0.15 and read 2.5
    // dB too low.
    block.applyGain (0, 0, 512, 2.0f);
    juce::MidiBuffer midi;
    p.processBlock (block, midi);

    // One block from a zero state: (1 - c) x level.
    const auto s = ProcessorTestAccess::snapshot (p);
    // 0.3209 x 0.2 = 0.0642, or -23.85 dB. The slow level has moved far less after one block, to
    // 0.0076 or -42.39 dB.
    EXPECT_NEAR (s.inputLevelDb, 20.0 * std::log10 ((1.0 - 0.679092) * 0.2), 1.0e-3);
    EXPECT_NEAR (s.inputLevelSlowDb, 20.0 * std::log10 ((1.0 - 0.962039) * 0.2), 1.0e-3);
}

TEST (LevelRider, OutputLevelIsMeasuredBeforeThePush)
{
    OrvanteAudioProcessor p;
    setParameter (p.apvts, orvante::parameters::push.id, 12.0f);
    p.prepareToPlay (44100.0, 512);
    const auto level = decibelsToLinear (-31.0);
    // -31 dB lies on the target, so the ride gain is unity and the level before the push is that
    // of the input. Measured after the push it would read about -19 dB.
    testsignals::run (p, 2, 512, 300, [level] (int) { return level; });

    EXPECT_NEAR (p.outputLevelSlowDb.load(), -31.0f, 0.01f);
}

TEST (LevelRider, SilenceAfterSignalDecaysToTheFloorThenReadsSilent)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    testsignals::run (p, 2, 512, 50, [] (int) { return 0.5f; });

    auto sawFloor = false;
    auto sawSilent = false;

    // The slow level falls by about 0.34 dB a block, so it takes some 280 blocks to reach -100 dB.
    // The limit of 4000 blocks ends the loop if the silent reading never comes.
    for (int block = 0; block < 4000 && !sawSilent; ++block)
    {
        testsignals::run (p, 2, 512, 1, [] (int) { return 0.0f; });
        const auto db = p.inputLevelSlowDb.load();
        sawFloor = sawFloor || db == -100.0f;
        // Silence is published as exactly -70 dB, which is higher than the -100 dB floor, so the
        // reading jumps up at the end of the decay. As the loop stops here, sawFloor can only be
        // true if the floor was read no later than this.
        sawSilent = db == -70.0f;
    }

    EXPECT_TRUE (sawFloor);
    EXPECT_TRUE (sawSilent);
    EXPECT_EQ (p.inputLevelDb.load(), -70.0f);
    EXPECT_EQ (p.zoneState.load(), static_cast<int> (ZoneState::silent));
    EXPECT_FALSE (p.signalPresent.load());
}

TEST (LevelRider, TargetSetBetweenBlocksTakesEffectAtTheNextBlock)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    const auto level = decibelsToLinear (-20.0);
    testsignals::run (p, 2, 512, 100, [level] (int) { return level; });
    ASSERT_EQ (p.zoneState.load(), static_cast<int> (ZoneState::outside));

    p.setReferenceDb (-20.0f);
    // Setting the target does not reclassify the level by itself; the state still belongs to the
    // last block processed.
    EXPECT_EQ (p.zoneState.load(), static_cast<int> (ZoneState::outside));

    testsignals::run (p, 2, 512, 1, [level] (int) { return level; });
    EXPECT_EQ (p.zoneState.load(), static_cast<int> (ZoneState::inside));
    EXPECT_EQ (p.referenceDb.load(), -20.0f);
    EXPECT_EQ (p.targetDb.load(), -20.0f);
}

TEST (LevelRider, ZeroLengthBlockChangesNothing)
{
    auto signal = [] (int k)
    { return 0.4f * std::sin (0.01f * static_cast<float> (k)) + ((k % 700) == 0 ? 0.6f : 0.0f); };

    OrvanteAudioProcessor withGap, without;

    for (auto* p : { &withGap, &without })
    {
        p->prepareToPlay (44100.0, 512);
        testsignals::run (*p, 2, 512, 10, signal);
    }

    // The snapshot shows whether the empty block moved the rider's values. The runs afterwards
    // compare the audio against a processor that never saw such a block, which would also reveal a
    // shift in the delayed signal.
    const auto before = ProcessorTestAccess::snapshot (withGap);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    withGap.processBlock (empty, midi);
    EXPECT_TRUE (ProcessorTestAccess::snapshot (withGap) == before);

    const auto a = testsignals::run (withGap, 2, 512, 3, signal);
    const auto b = testsignals::run (without, 2, 512, 3, signal);

    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 512; ++k)
            ASSERT_EQ (a.getSample (channel, k), b.getSample (channel, k)) << channel << " " << k;
}

TEST (LevelRider, OneInputChannelIsProcessedAsBothSides)
{
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());

    OrvanteAudioProcessor mono, stereo;
    ASSERT_TRUE (ProcessorTestAccess::forceLayout (mono, monoIn));
    ASSERT_EQ (mono.getTotalNumInputChannels(), 1);

    for (auto* p : { &mono, &stereo })
        p->prepareToPlay (44100.0, 512);

    // A quiet phrase, a loud one with peaks over the ceiling, then a pause.
    auto signal = [] (int k)
    {
        // 100 blocks are 51200 samples, so the pause from sample 40000 on is covered too.
        const auto phrase = k < 20000 ? 0.01f : (k < 40000 ? 0.9f : 0.0f);
        return phrase * std::sin (0.031f * static_cast<float> (k)) + (k == 30000 ? 0.5f : 0.0f);
    };

    juce::MidiBuffer midi;

    for (int block = 0; block < 100; ++block)
    {
        auto monoBlock = testsignals::make (2, 512, [&] (int k) { return signal (block * 512 + k); });
        auto stereoBlock = monoBlock;
        mono.processBlock (monoBlock, midi);
        stereo.processBlock (stereoBlock, midi);

        for (int k = 0; k < 512; ++k)
        {
            ASSERT_EQ (monoBlock.getSample (0, k), stereoBlock.getSample (0, k)) << block << " " << k;
            // The block came in with the signal on both channels, so zeros here show that the
            // second one is cleared and not passed through.
            ASSERT_EQ (monoBlock.getSample (1, k), 0.0f) << block << " " << k;
        }

        ASSERT_EQ (mono.inputLevelDb.load(), stereo.inputLevelDb.load()) << block;
        ASSERT_EQ (mono.outputLevelSlowDb.load(), stereo.outputLevelSlowDb.load()) << block;
    }
}

TEST (LevelRider, BlockWithoutInputChannelsIsLeftAlone)
{
    juce::AudioProcessor::BusesLayout noInput;
    noInput.inputBuses.add (juce::AudioChannelSet::disabled());
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());

    OrvanteAudioProcessor p;
    ASSERT_TRUE (ProcessorTestAccess::forceLayout (p, noInput));
    p.prepareToPlay (44100.0, 512);
    const auto before = ProcessorTestAccess::snapshot (p);

    auto block = testsignals::make (2, 512, [] (int) { return 0.25f; });
    juce::MidiBuffer midi;
    p.processBlock (block, midi);

    EXPECT_TRUE (ProcessorTestAccess::snapshot (p) == before);
    // With no input channels the output is not cleared either: the samples the caller put into the
    // block stay as they were.
    EXPECT_EQ (block.getSample (1, 100), 0.25f);
}
