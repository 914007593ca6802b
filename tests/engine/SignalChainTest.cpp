#include "engine/GainRules.h"
#include "engine/LevelMath.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Push at 0 dB and the zone around the signal, so that only the stage under test shapes it.
void neutralise (OrvanteAudioProcessor& p, float targetDb)
{
    setParameter (p.apvts, orvante::parameters::push.id, 0.0f);
    p.setReferenceDb (targetDb);
}

} // namespace

TEST (TransientRule, ReductionAgainstEnvelopeDifference)
{
    const struct
    {
        float deltaDb;
        float reductionDb;
        float gain; // 0 where the table gives only the reduction
    } cases[] = {
        { 0.0f, 0.0f, 1.0f },         { 8.0f, 0.0f, 1.0f },         { 8.5f, 0.0417f, 0.995212f },
        { 10.0f, 0.667f, 0.0f },      { 12.0f, 2.668f, 0.735529f }, { 16.0f, 5.336f, 0.0f },
        { 20.0f, 8.004f, 0.397924f }, { 25.0f, 11.339f, 0.0f },     { 26.0f, 12.0f, 0.251189f },
        { 60.0f, 12.0f, 0.251189f },
    };

    for (const auto& c : cases)
    {
        const auto reduction = orvante::transientReductionDb (c.deltaDb);
        EXPECT_NEAR (reduction, c.reductionDb, 5.0e-4f) << c.deltaDb;

        if (c.gain > 0.0f)
        {
            EXPECT_NEAR (orvante::dbToGain (-reduction), c.gain, 2.0e-5f) << c.deltaDb;
        }
    }
}

TEST (CeilingRule, GainBringsPeaksToMinusOneDbfs)
{
    const struct
    {
        float peak;
        float gain;
    } cases[] = {
        { 0.0f, 1.0f },
        { 0.5f, 1.0f },
        { std::pow (10.0f, -0.05f), 1.0f }, // exactly -1 dBFS
        { 1.0f, 0.891251f },
        { 2.0f, 0.445625f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (orvante::ceilingGain (c.peak), c.gain, 2.0e-6f) << c.peak;
}

TEST (LevelConversions, FloorsAndSilence)
{
    const struct
    {
        float level;
        float db;
    } cases[] = {
        { 1.0f, 0.0f },
        { 0.1f, -20.0f },
        { 1.0e-6f, -100.0f },
        { 1.0e-9f, -100.0f },
        { 0.0f, -70.0f },
        { -0.5f, -70.0f },
        { std::numeric_limits<float>::quiet_NaN(), -70.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (orvante::levelToDb (c.level), c.db, 1.0e-4f) << c.level;

    EXPECT_EQ (orvante::dbToGain (-100.0f), 0.0f);
    EXPECT_NEAR (orvante::dbToGain (-99.9f), 1.0116e-5f, 1.0e-8f);
    EXPECT_NEAR (orvante::dbToGain (6.0f), 1.995262f, 1.0e-5f);
}

TEST (SignalChain, ImpulseComesOutLookAheadLater)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        const auto lookAhead = static_cast<int> (sampleRate * 0.005);
        OrvanteAudioProcessor p;
        neutralise (p, -31.0f);
        p.prepareToPlay (sampleRate, 512);

        auto buffer = testsignals::make (2, 4096, [] (int k) { return k == 1000 ? 0.1f : 0.0f; });
        testsignals::processInBlocks (p, buffer, 512);

        EXPECT_EQ (testsignals::indexOfPeak (buffer, 0), 1000 + lookAhead) << sampleRate;
        EXPECT_EQ (testsignals::indexOfPeak (buffer, 1), 1000 + lookAhead) << sampleRate;
        EXPECT_EQ (testsignals::peak (buffer, 0, 1000 + lookAhead), 0.0f) << sampleRate;
    }
}

TEST (SignalChain, FirstLookAheadSamplesAreSilent)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    auto buffer = testsignals::make (2, 512, [] (int) { return 0.7f; });
    testsignals::processInBlocks (p, buffer, 512);

    EXPECT_EQ (testsignals::peak (buffer, 0, 220), 0.0f);
    EXPECT_GT (std::abs (buffer.getSample (0, 220)), 0.1f);
}

TEST (SignalChain, IsolatedFullScaleSampleIsHeldOnlySoftly)
{
    // The ceiling's envelope falls to about 0.99518 on the sample's entry and has recovered to about 0.99564
    // when the sample leaves the line, 220 samples later. The sample is also the sharpest transient there is,
    // so the transient gain takes its first step toward -12 dB on it (1/661 of the way) before it reaches
    // the ceiling.
    OrvanteAudioProcessor p;
    neutralise (p, -31.0f);
    p.prepareToPlay (44100.0, 512);
    testsignals::run (p, 2, 512, 4, [] (int) { return 0.0f; });

    auto buffer = testsignals::make (2, 1024, [] (int k) { return k == 0 ? 1.0f : 0.0f; });
    testsignals::processInBlocks (p, buffer, 512);

    const auto firstTransientStep = 1.0 - (1.0 - 0.251189) / 661.0;
    EXPECT_EQ (testsignals::indexOfPeak (buffer, 0), 220);
    EXPECT_NEAR (toDb (buffer.getSample (0, 220)), toDb (firstTransientStep * 0.99564), 0.001);
    EXPECT_NEAR (toDb (buffer.getSample (0, 220) / static_cast<float> (firstTransientStep)), -0.038, 0.001);
}

TEST (SignalChain, FullScaleSquareWaveSettlesAtMinusOneDbfs)
{
    OrvanteAudioProcessor p;
    neutralise (p, 0.0f); // the square's RMS is 0 dB: inside the zone, no ride gain
    p.prepareToPlay (44100.0, 512);

    auto square = [] (int k) { return (k / 220) % 2 == 0 ? 1.0f : -1.0f; };
    testsignals::run (p, 2, 512, 200, square);
    const auto last = testsignals::run (p, 2, 512, 1, [&] (int k) { return square (200 * 512 + k); });

    EXPECT_NEAR (toDb (testsignals::peak (last)), -1.0, 0.01);
    EXPECT_NEAR (last.getMagnitude (0, 0, 512), 0.891251f, 1.0e-3f);
}

TEST (SignalChain, SteadySinesAreNeverTransients)
{
    for (const auto frequency : { 10.0, 50.0, 100.0, 440.0, 1000.0 })
    {
        // The widest zone keeps the rider at unity, so the detector sees the sine itself: block levels of
        // a 10 Hz sine swing by several dB and would otherwise make the rider modulate it.
        OrvanteAudioProcessor p;
        neutralise (p, -23.0f);
        setParameter (p.apvts, orvante::parameters::zoneWidth.id, 30.0f);
        p.prepareToPlay (44100.0, 512);

        auto signal = [frequency] (int k)
        {
            return 0.1f * static_cast<float> (
                              std::sin (juce::MathConstants<double>::twoPi * frequency * k / 44100.0));
        };

        testsignals::run (p, 2, 512, 260, signal);

        for (int block = 260; block < 300; ++block)
        {
            testsignals::run (p, 2, 64, 8, [&] (int k) { return signal (block * 512 + k); });
            const auto s = ProcessorTestAccess::snapshot (p);
            ASSERT_LT (toDb (s.fastEnvelope) - toDb (s.slowEnvelope), 1.5)
                << frequency << " Hz, block " << block;

            // A ramp is not restarted for a target within a float epsilon of its own, so the gain may end
            // one step of the last bit short of 1 after the onset.
            ASSERT_NEAR (s.transientCurrent, 1.0f, 1.0e-6f) << frequency << " Hz, block " << block;
            ASSERT_EQ (s.transientCurrent, s.transientTarget) << frequency << " Hz, block " << block;
        }
    }
}

TEST (SignalChain, TransientIsSoftenedThenReturnsAlongAStraightRamp)
{
    OrvanteAudioProcessor p;
    neutralise (p, -40.0f);
    p.prepareToPlay (44100.0, 512);

    // A quiet steady tone, then a sudden loud burst.
    testsignals::run (p, 2, 512, 100,
                      [] (int k) { return 0.01f * std::sin (0.05f * static_cast<float> (k)); });
    testsignals::run (p, 2, 64, 1, [] (int k) { return 0.8f * std::sin (0.05f * static_cast<float> (k)); });
    const auto softened = ProcessorTestAccess::snapshot (p).transientCurrent;
    EXPECT_LT (softened, 0.99f);

    // Silence, one sample per block: the envelopes fall until the transient ends, then the gain climbs
    // back to 1 in equal steps, arriving after 661 samples.
    std::vector<float> gains;
    auto rampStart = -1;

    for (int k = 0; k < 20000 && (rampStart < 0 || k < rampStart + 700); ++k)
    {
        testsignals::run (p, 2, 1, 1, [] (int) { return 0.0f; });
        const auto s = ProcessorTestAccess::snapshot (p);
        gains.push_back (s.transientCurrent);

        if (rampStart < 0 && s.transientTarget == 1.0f)
            rampStart = k;
    }

    ASSERT_GE (rampStart, 0);
    const auto from = rampStart > 0 ? gains[(size_t) rampStart - 1] : softened;
    const auto step = (1.0f - from) / 661.0f;

    for (int i = 0; i < 660; ++i)
        ASSERT_NEAR (gains[(size_t) (rampStart + i)], from + step * (float) (i + 1), 1.0e-4f) << i;

    EXPECT_LT (gains[(size_t) rampStart + 659], 1.0f);
    EXPECT_EQ (gains[(size_t) rampStart + 660], 1.0f);
    EXPECT_EQ (gains.back(), 1.0f);
}

TEST (SignalChain, PushChangeIsAStraightTwentyMillisecondRamp)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 441);
    testsignals::run (p, 2, 441, 3, [] (int) { return 0.01f; });
    ASSERT_NEAR (ProcessorTestAccess::snapshot (p).pushCurrent, 1.584893f, 1.0e-5f);

    setParameter (p.apvts, orvante::parameters::push.id, -6.0f);
    testsignals::run (p, 2, 441, 1, [] (int) { return 0.01f; });
    EXPECT_NEAR (ProcessorTestAccess::snapshot (p).pushCurrent, (1.584893f + 0.501187f) / 2.0f, 1.0e-5f);

    testsignals::run (p, 2, 441, 1, [] (int) { return 0.01f; });
    const auto s = ProcessorTestAccess::snapshot (p);
    EXPECT_NEAR (s.pushCurrent, 0.501187f, 1.0e-6f);
    EXPECT_EQ (s.pushCurrent, s.pushTarget);
}

TEST (SignalChain, NonFiniteInputLeavesTheDetectorsUsable)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const float bad[] = { nan, inf, -inf };

    for (const auto value : bad)
    {
        OrvanteAudioProcessor p;
        neutralise (p, -31.0f);
        p.prepareToPlay (44100.0, 512);
        testsignals::run (p, 2, 512, 20,
                          [] (int k) { return 0.1f * std::sin (0.05f * static_cast<float> (k)); });

        // One bad sample in one block, then a steady -20 dB level.
        testsignals::run (p, 2, 512, 1, [value] (int k) { return k == 100 ? value : 0.1f; });
        testsignals::run (p, 2, 512, 300, [] (int) { return 0.1f; });

        auto s = ProcessorTestAccess::snapshot (p);

        for (const auto state : { s.inputLevelState, s.inputSlowState, s.outputSlowState, s.fastEnvelope,
                                  s.slowEnvelope, s.rideGain, s.limiterEnvelope, s.transientCurrent })
            ASSERT_TRUE (std::isfinite (state)) << value;

        EXPECT_NEAR (s.inputLevelDb, -20.0f, 1.0e-3f) << value;
        EXPECT_NEAR (s.rideGain, 0.35481f, 1.0e-4f) << value;
        EXPECT_EQ (s.zoneState, static_cast<int> (ZoneState::outside)) << value;

        // The transient detector still reacts: a sudden jump softens.
        testsignals::run (p, 2, 64, 1, [] (int) { return 0.9f; });
        EXPECT_LT (ProcessorTestAccess::snapshot (p).transientCurrent, 1.0f) << value;

        const auto after = testsignals::run (p, 2, 512, 1, [] (int) { return 0.1f; });
        EXPECT_TRUE (std::isfinite (testsignals::peak (after))) << value;
    }
}

TEST (SignalChain, CeilingIsSoftOnASuddenStep)
{
    // A 1 kHz tone stepping from -40 dBFS to 0 dBFS at 48 kHz. The envelope falls with a 0.5 ms time constant
    // from the moment the step enters the look-ahead, but the look-ahead holds the whole sine cycle, and the
    // push adds 4 dB: the first cycles pass the ceiling.
    const auto stepAt = 96000;
    const auto step = [stepAt] (int k)
    {
        const auto amplitude = k < stepAt ? 0.01f : 1.0f;
        return amplitude *
               static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * k / 48000.0));
    };
    const auto outAt = stepAt + 240;

    const auto lastAbove = [outAt] (const juce::AudioBuffer<float>& out, double db)
    {
        auto last = outAt;

        for (int k = outAt; k < out.getNumSamples(); ++k)
            if (toDb (std::abs (out.getSample (0, k))) > db)
                last = k;

        return (last - outAt) / 48.0;
    };

    // With the defaults: about +2.4 dBFS on the first cycle, above -1 dBFS for some 3 ms, until the rider
    // takes the loud tone down into its zone.
    {
        OrvanteAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        auto tone = testsignals::make (2, 144000, step);
        testsignals::processInBlocks (p, tone, 512);

        EXPECT_NEAR (toDb (testsignals::peak (tone, outAt, 48)), 2.4, 0.3);
        EXPECT_NEAR (lastAbove (tone, -0.9), 3.3, 0.5);
    }

    // With the rider kept out of the way (the zone around the loud tone, 30 dB wide): the peaks are under 0
    // dBFS 6 ms after the step, and settle at -0.7 dBFS, for the envelope cannot close fully over each cycle
    // (a square wave, whose every sample is a peak, comes out at -1 dBFS).
    {
        OrvanteAudioProcessor p;
        p.setReferenceDb (-3.0f);
        setParameter (p.apvts, orvante::parameters::zoneWidth.id, 30.0f);
        p.prepareToPlay (48000.0, 512);
        auto tone = testsignals::make (2, 144000, step);
        testsignals::processInBlocks (p, tone, 512);

        EXPECT_NEAR (toDb (testsignals::peak (tone, outAt, 48)), 2.45, 0.3);
        EXPECT_LT (toDb (testsignals::peak (tone, outAt + 6 * 48, 48)), 0.0);
        EXPECT_NEAR (toDb (testsignals::peak (tone, 130000, 10000)), -0.7, 0.1);
    }
}
