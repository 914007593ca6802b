/*
 * Checks the processor's cheaper arithmetic against a slow, literal model of the same signal path.
 * Two tests sweep single gain rules, the transient target and the ceiling, against their dB forms.
 * The parameterised test then feeds one signal block by block to both the processor and
 * ReferencePath, with the same settings, and compares audio and meter readings. Both sides carry
 * filter, ramp and delay state from block to block, so every block has to reach both, in the same
 * order. The model also counts how often its transient and ceiling stages act, so that a match on
 * a signal that exercises neither cannot pass.
 */
#include "engine/GainRules.h"
#include "engine/LevelMath.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "engine/RampTarget.h"
#include "helpers/Parameters.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The signal path in its plain per-sample form: every level comparison made in dB, every gain from a power
// of ten, the look-ahead a ring of L samples. The processor computes the same steps in cheaper forms.
class ReferencePath
{
public:
    // Filled in by process and read at the end of the test to prove that the signal exercised both
    // stages.
    struct Counts
    {
        long transientSamples = 0;
        long ceilingSamples = 0;
    };

    // The maximum block size sets the level smoothing below, so it has to equal the size given to
    // the processor's prepareToPlay.
    ReferencePath (double rate, int maximumBlockSize, int numChannels)
        : sampleRate (rate)
        , oneChannel (numChannels == 1)
    {
        // The cast truncates: 5 ms is 240 samples at 48 kHz and 220, not 220.5, at 44.1 kHz.
        const auto lookAhead = static_cast<size_t> (sampleRate * 5.0 / 1000.0);
        delay.assign (2, std::vector<float> (lookAhead, 0.0f));

        fastAttack = coefficient (0.001);
        fastRelease = coefficient (0.02);
        slowAttack = coefficient (0.025);
        slowRelease = coefficient (0.15);
        limiterAttack = coefficient (0.0005);
        limiterRelease = coefficient (0.05);

        const auto blocksPerSecond = static_cast<float> (sampleRate) / static_cast<float> (maximumBlockSize);
        // Smoothing advances once per block, so the time constant is counted in blocks and held to
        // at least one. At 48 kHz with 512 samples it is 93.75 * 0.03 = 2.81 blocks; at 44.1 kHz
        // with 2048 it would be 0.65 and becomes 1, a coefficient of about 0.37.
        levelFast = std::exp (-1.0f / std::max (blocksPerSecond * 0.03f, 1.0f));
        levelSlow = std::exp (-1.0f / (blocksPerSecond * 0.3f));

        transient.reset (sampleRate, 0.015);
        transient.setCurrentAndTargetValue (1.0f);
        push.reset (sampleRate, 0.02);
        // The push ramp begins at unity, so the first block already ramps toward the requested
        // push.
        push.setCurrentAndTargetValue (1.0f);
    }

    // Works in place on n samples, n above zero because it divides the sums and the block rate.
    // Order matters: input level, ride gain, transient gain, output level, push, ceiling, delay.
    void process (float* left, float* right, int n, float pushDb, float zoneWidthDb, float targetDb)
    {
        // With one channel both pointers name the same samples, so the sums and peaks below need
        // no special case. Writes through right are then skipped, or each gain would be applied
        // twice.
        if (oneChannel)
            right = left;

        // The ramp lasts 20 ms, 960 samples at 48 kHz, so it can run on across several blocks.
        orvante::setRampTarget (push, orvante::dbToGain (pushDb));

        const auto blockRate = static_cast<float> (sampleRate) / static_cast<float> (n);
        // The ride gain also moves once per block, but its rate comes from the actual block length
        // n.
        const auto rideCoeff = std::exp (-1.0f / (orvante::rideTimeSeconds (zoneWidthDb) * blockRate));

        auto sumLeft = 0.0f;
        auto sumRight = 0.0f;

        for (auto k = 0; k < n; ++k)
        {
            sumLeft += left[k] * left[k];
            sumRight += right[k] * right[k];
        }

        const auto count = static_cast<float> (n);
        // The louder channel's RMS decides, so both channels share one level and one ride gain.
        const auto level = std::max (std::sqrt (sumLeft / count), std::sqrt (sumRight / count));
        inputState = (1.0f - levelFast) * level + levelFast * inputState;
        inputSlowState = (1.0f - levelSlow) * level + levelSlow * inputSlowState;
        inputDb = orvante::levelToDb (inputState);

        const auto zone = orvante::decideZone (inputDb, targetDb, zoneWidthDb);
        // One-pole step from the previous ride gain toward the gain the zone decision asks for.
        const auto newRide = (1.0f - rideCoeff) * zone.gain + rideCoeff * ride;
        const auto step = (newRide - ride) / count;
        // The first sample gets the old ride gain and the last ends one step short of the new one,
        // which the next block starts from. This keeps the gain continuous over block edges.
        auto gain = ride;

        for (auto k = 0; k < n; ++k)
        {
            left[k] *= gain;

            if (!oneChannel)
                right[k] *= gain;

            gain += step;
        }

        ride = newRide;

        // The sums are reused for the output level, which is taken after the transient gain but
        // before push and ceiling.
        sumLeft = 0.0f;
        sumRight = 0.0f;

        for (auto k = 0; k < n; ++k)
        {
            auto l = left[k];
            auto r = right[k];

            const auto d = (std::abs (l) + std::abs (r)) * 0.5f;
            // Each envelope picks attack or release by comparing the input with its own previous
            // value. The fast one rises with 1 ms and the slow one with 25 ms, so an onset opens a
            // gap between them.
            auto c = d > fast ? fastAttack : fastRelease;
            fast = (1.0f - c) * d + c * fast;
            c = d > slow ? slowAttack : slowRelease;
            slow = (1.0f - c) * d + c * slow;

            auto transientTarget = 1.0f;

            // Near silence the dB difference means little, so the target stays at unity unless
            // both envelopes are present.
            if (fast > 0.000001f && slow > 0.000001f)
            {
                const auto delta = orvante::levelToDb (fast) - orvante::levelToDb (slow);

                if (delta > 8.0f)
                {
                    const auto excess = delta - 8.0f;
                    // The knee fades the slope in over the first 4 dB. A 10 dB difference gives an
                    // excess of 2, a knee of 0.5 and 2 * 0.667 * 0.5 = 0.667 dB; at 26 dB, 12.006
                    // is limited to 12.
                    const auto knee = excess < 4.0f ? excess * 0.25f : 1.0f;
                    const auto reduction = std::min ((excess * 0.667f) * knee, 12.0f);
                    transientTarget = orvante::dbToGain (-reduction);
                    ++counts.transientSamples;
                }
            }

            // The target is set before the ramp is read, so a new target already acts on this
            // sample.
            orvante::setRampTarget (transient, transientTarget);
            const auto t = transient.getNextValue();
            l *= t;
            r *= t;
            sumLeft += l * l;
            sumRight += r * r;

            const auto p = push.getNextValue();
            l *= p;
            r *= p;

            // The peak is measured after push and before the delay, so the ceiling envelope starts
            // moving a full look-ahead before this sample is output.
            const auto peakDb = orvante::levelToDb (std::max (std::abs (l), std::abs (r)));
            auto ceiling = 1.0f;

            if (peakDb > -1.0f)
            {
                // A peak of 2.0 reads 6.02 dB, so the gain is -7.02 dB, about 0.4456, which brings
                // the peak to -1 dBFS.
                ceiling = orvante::dbToGain (-(peakDb + 1.0f));
                ++counts.ceilingSamples;
            }

            // Attack here means falling: the envelope drops with 0.5 ms toward a lower gain and
            // recovers with 50 ms.
            c = limiterEnvelope > ceiling ? limiterAttack : limiterRelease;
            limiterEnvelope = (1.0f - c) * ceiling + c * limiterEnvelope;

            // Reading the slot before overwriting it makes the delay exactly the length of the
            // ring.
            const auto delayedLeft = delay[0][position];
            const auto delayedRight = delay[1][position];
            delay[0][position] = l;
            delay[1][position] = r;
            position = (position + 1) % delay[0].size();

            // The envelope of the current sample scales the delayed one.
            left[k] = delayedLeft * limiterEnvelope;

            if (!oneChannel)
                right[k] = delayedRight * limiterEnvelope;
        }

        const auto levelOut = std::max (std::sqrt (sumLeft / count), std::sqrt (sumRight / count));
        outputSlowState = (1.0f - levelSlow) * levelOut + levelSlow * outputSlowState;
        outputSlowDb = orvante::levelToDb (outputSlowState);
    }

    float inputDb = -60.0f;
    float outputSlowDb = -60.0f;
    Counts counts;

private:
    float coefficient (double seconds) const
    {
        // One-pole coefficient: after the given time, 1/e of the distance to a constant input
        // remains. For 1 ms at 48 kHz it is exp (-1/48), about 0.979.
        return std::exp (-1.0f / static_cast<float> (sampleRate * seconds));
    }

    double sampleRate;
    bool oneChannel;
    float fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f;
    float limiterAttack = 0.0f, limiterRelease = 0.0f, levelFast = 0.0f, levelSlow = 0.0f;
    float inputState = 0.0f, inputSlowState = 0.0f, outputSlowState = 0.0f;
    // Gains start at unity and envelopes at silence, so nothing is attenuated before the first
    // sample is seen.
    float fast = 0.0f, slow = 0.0f, ride = 1.0f, limiterEnvelope = 1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> transient, push;
    std::vector<std::vector<float>> delay;
    size_t position = 0;
};

// The transient target in its plain form: the difference of the two floored dB levels.
float plainTransientTarget (float fast, float slow)
{
    // Written as a negated test so that NaN also gives unity gain.
    if (!(fast > 0.000001f && slow > 0.000001f))
        return 1.0f;

    const auto delta = orvante::levelToDb (fast) - orvante::levelToDb (slow);

    if (!(delta > 8.0f))
        return 1.0f;

    const auto excess = delta - 8.0f;
    const auto knee = excess < 4.0f ? excess * 0.25f : 1.0f;
    return orvante::dbToGain (-std::min ((excess * 0.667f) * knee, 12.0f));
}

// One run of the comparison. The two shares are the least fractions of samples, 0 to 1, on which
// the reference must have softened a transient or exceeded the ceiling.
struct ReferenceCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    int numChannels;
    float pushDb, zoneWidthDb, targetDb;
    bool automatePush; // push stepping between -6 and +12 dB every few seconds
    double minTransientShare, minCeilingShare;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReferenceCase; otherwise failures print raw bytes.
void PrintTo (const ReferenceCase& c, std::ostream* out)
{
    *out << c.name << " (" << c.sampleRate << " Hz, " << c.blockSize << "-sample blocks)";
}

class SignalPathReference : public testing::TestWithParam<ReferenceCase>
{
};
} // namespace

TEST (TransientTarget, RatioTestKeepsTheMinus100DbFloors)
{
    // Below 0.00001 a level reads -100 dB, which decides these cases; an unfloored ratio would not.
    const struct
    {
        float fast, slow;
        float gain;
    } cases[] = {
        { 2.0e-5f, 2.0e-6f, 1.0f },      // -93.98 over -100 dB: 6.02 dB, though the ratio is 20 dB
        { 4.0e-5f, 2.0e-6f, 0.733206f }, // -87.96 over -100 dB: 12.04 dB, a 2.695 dB reduction, not 12
        { 8.0e-6f, 2.0e-6f, 1.0f },      // both floored: 0 dB, though the ratio is 12 dB
        { 2.6e-5f, 9.0e-6f, 0.998280f }, // -91.70 over -100 dB: 8.30 dB
        { 3.0e-5f, 5.0e-6f, 0.955354f }, // -90.46 over -100 dB: 9.54 dB, not the ratio's 15.56
        { 1.0f, 1.0e-6f, 1.0f },         // a slow envelope of 0.000001 is not present
        { 1.0f, 1.1e-6f, 0.251189f },    // present and floored: 100 dB, the 12 dB limit
        { 0.1f, 0.01f, 0.397924f },      // 20 dB, above the floors
        { 0.0251189f, 0.01f, 1.0f },     // 8 dB
    };

    for (const auto& c : cases)
        EXPECT_NEAR (orvante::transientTargetGain (c.fast, c.slow), c.gain, 2.0e-6f)
            << c.fast << " " << c.slow;

    // A sweep over both envelopes, across the floors and the threshold, against the dB form.
    auto largest = 0.0f;

    for (auto i = 0; i <= 600; ++i)
        for (auto j = 0; j <= 600; ++j)
        {
            // Both envelopes run from 1.0e-7 to 1 in steps of about 0.23 dB, starting below the
            // 0.000001 presence limit.
            const auto fast = std::pow (10.0f, -7.0f + 7.0f * static_cast<float> (i) / 600.0f);
            const auto slow = std::pow (10.0f, -7.0f + 7.0f * static_cast<float> (j) / 600.0f);
            largest = std::max (largest, std::abs (orvante::transientTargetGain (fast, slow) -
                                                   plainTransientTarget (fast, slow)));
        }

    EXPECT_LE (largest, 1.0e-6f);
}

TEST (CeilingRule, QuotientMatchesTheDbFormFromSilenceToPlus120Dbfs)
{
    auto largest = 0.0f;

    for (auto i = 0; i <= 20000; ++i)
    {
        // Peaks run from -80 to +120 dBFS in steps of 0.01 dB.
        const auto peak = std::pow (10.0f, -4.0f + 10.0f * static_cast<float> (i) / 20000.0f);

        // At +99 dBFS the gain steps from 0.00001 to 0; the two forms place the step within a few
        // last-bit steps of the peak of each other.
        if (std::abs (peak / 89125.094f - 1.0f) < 1.0e-5f)
            continue;

        const auto peakDb = orvante::levelToDb (peak);
        const auto plain = peakDb <= -1.0f ? 1.0f : orvante::dbToGain (-(peakDb + 1.0f));
        largest = std::max (largest, std::abs (orvante::ceilingGain (peak) - plain));
    }

    EXPECT_LE (largest, 1.0e-6f);
}

TEST_P (SignalPathReference, MatchesThePlainPerSampleSteps)
{
    const auto& c = GetParam();
    const auto signal = testsignals::vocalLike (c.sampleRate, 60.0);

    OrvanteAudioProcessor processor;

    // The reference treats the single channel as both sides, so the processor needs a mono input
    // to match it.
    if (c.numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout monoIn;
        monoIn.inputBuses.add (juce::AudioChannelSet::mono());
        monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (ProcessorTestAccess::forceLayout (processor, monoIn));
    }

    processor.setReferenceDb (c.targetDb);
    setParameter (processor.apvts, orvante::parameters::zoneWidth.id, c.zoneWidthDb);
    processor.prepareToPlay (c.sampleRate, c.blockSize);
    ReferencePath reference (c.sampleRate, c.blockSize, c.numChannels);

    juce::AudioBuffer<float> block (2, c.blockSize);
    std::vector<float> expectedLeft (static_cast<size_t> (c.blockSize));
    std::vector<float> expectedRight (expectedLeft.size());
    juce::MidiBuffer midi;
    auto largestDifference = 0.0f;
    auto largestMeterDifference = 0.0f;
    // Push changes after this many whole blocks: 308700 / 2048 gives 150 at 44.1 kHz, just under 7
    // seconds.
    const auto pushSteps = static_cast<int> (c.sampleRate * 7.0) / c.blockSize;

    // Only full blocks are run; a shorter remainder of the signal is left out.
    for (auto start = 0; start + c.blockSize <= signal.getNumSamples(); start += c.blockSize)
    {
        auto pushDb = c.pushDb;

        // Replaces the case's own pushDb, starting at -6 dB and alternating every pushSteps
        // blocks.
        if (c.automatePush)
            pushDb = (start / c.blockSize / pushSteps) % 2 == 0 ? -6.0f : 12.0f;

        setParameter (processor.apvts, orvante::parameters::push.id, pushDb);

        for (auto channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, start, c.blockSize);

        // Copied before processBlock, which overwrites the block with its output.
        std::copy_n (block.getReadPointer (0), c.blockSize, expectedLeft.begin());
        std::copy_n (block.getReadPointer (1), c.blockSize, expectedRight.begin());

        processor.processBlock (block, midi);
        reference.process (expectedLeft.data(), expectedRight.data(), c.blockSize, pushDb, c.zoneWidthDb,
                           c.targetDb);

        for (auto k = 0; k < c.blockSize; ++k)
        {
            largestDifference =
                std::max (largestDifference, std::abs (block.getSample (0, k) - expectedLeft[(size_t) k]));

            // With one channel the reference never writes the right buffer, which still holds
            // input, so only the left is compared.
            if (c.numChannels == 2)
                largestDifference = std::max (largestDifference,
                                              std::abs (block.getSample (1, k) - expectedRight[(size_t) k]));
        }

        // Exact equality, checked per block: the input level drives the zone decision, so the
        // first block to diverge stops the run and is named.
        ASSERT_EQ (processor.inputLevelDb.load(), reference.inputDb) << c.name << " at sample " << start;
        largestMeterDifference = std::max (
            largestMeterDifference, std::abs (processor.outputLevelSlowDb.load() - reference.outputSlowDb));
    }

    EXPECT_LE (largestDifference, 1.0e-5f) << c.name;
    EXPECT_LE (largestMeterDifference, 1.0e-3f) << c.name;

    // The signal must have made the chain work: transients softened and peaks held.
    const auto samples = static_cast<double> (signal.getNumSamples());
    // The share is taken over the whole signal, including any remainder that was not processed.
    EXPECT_GE (static_cast<double> (reference.counts.transientSamples) / samples, c.minTransientShare)
        << c.name;
    EXPECT_GE (static_cast<double> (reference.counts.ceilingSamples) / samples, c.minCeilingShare) << c.name;
}

// The cases vary rate, block size, channels and push. The 2048-sample case also reaches the
// one-block minimum of the fast level smoothing. Each name becomes a test name, so it has to be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    VocalLikeMinute, SignalPathReference,
    testing::Values (
        ReferenceCase { "defaults", 48000.0, 512, 2, 4.0f, 4.0f, -31.0f, false, 0.001, 5.0e-6 },
        ReferenceCase { "hardPush", 48000.0, 64, 2, 12.0f, 30.0f, -31.0f, false, 0.001, 0.01 },
        ReferenceCase { "pushAutomated", 44100.0, 2048, 2, 0.0f, 8.0f, -20.0f, true, 0.001, 0.001 },
        ReferenceCase { "oneChannel", 96000.0, 500, 1, 12.0f, 2.0f, -12.0f, false, 0.001, 0.01 }),
    [] (const testing::TestParamInfo<ReferenceCase>& testCase) { return std::string (testCase.param.name); });
