#include "engine/OrvanteAudioProcessor.h"
#include "helpers/ProcessorTestAccess.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct BlockPattern
{
    const char* name;
    int maximumBlockSize;        // what the host announces in prepareToPlay
    std::vector<int> blockSizes; // what it sends, in turn
    double sampleRate = 48000.0;
};

void PrintTo (const BlockPattern& pattern, std::ostream* os)
{
    *os << pattern.name;
}

class FollowersPerBlockLength : public testing::TestWithParam<BlockPattern>
{
};

double dbToLinear (float db)
{
    return std::pow (10.0, static_cast<double> (db) / 20.0);
}

// Feeds a constant level from silence on and returns the end time of the first block after which the level
// read from `published` has reached 1 - 1/e of it, with that block's length, both in seconds.
template <typename Published>
std::pair<double, double> timeToRise (const BlockPattern& pattern, Published published, double limitSeconds)
{
    constexpr float level = 0.5f;
    const auto sampleRate = pattern.sampleRate;
    OrvanteAudioProcessor p;
    p.prepareToPlay (sampleRate, pattern.maximumBlockSize);

    auto elapsed = 0;

    for (size_t b = 0; elapsed < limitSeconds * sampleRate; ++b)
    {
        const auto n = pattern.blockSizes[b % pattern.blockSizes.size()];
        testsignals::run (p, 2, n, 1, [] (int) { return level; });
        elapsed += n;

        if (dbToLinear (published (p)) >= (1.0 - std::exp (-1.0)) * static_cast<double> (level))
            return { elapsed / sampleRate, n / sampleRate };
    }

    return { -1.0, 0.0 };
}
} // namespace

TEST_P (FollowersPerBlockLength, ReachTheirTimeConstantsWithinOneBlock)
{
    const auto& pattern = GetParam();

    // The 30 ms follower the rider works on, and the 300 ms meter.
    const auto [fastTime, fastBlock] = timeToRise (
        pattern, [] (OrvanteAudioProcessor& p) { return p.inputLevelDb.load(); }, 1.0);
    EXPECT_GE (fastTime, 0.030) << pattern.name;
    EXPECT_LT (fastTime - fastBlock, 0.030) << pattern.name;

    const auto [slowTime, slowBlock] = timeToRise (
        pattern, [] (OrvanteAudioProcessor& p) { return p.inputLevelSlowDb.load(); }, 3.0);
    EXPECT_GE (slowTime, 0.300) << pattern.name;
    EXPECT_LT (slowTime - slowBlock, 0.300) << pattern.name;
}

INSTANTIATE_TEST_SUITE_P (
    PreparedFor1024, FollowersPerBlockLength,
    testing::Values (BlockPattern { "blocks64", 1024, { 64 } }, BlockPattern { "blocks256", 1024, { 256 } },
                     BlockPattern { "blocks1024", 1024, { 1024 } },
                     BlockPattern { "varying", 1024, { 64, 1024, 37, 512, 1, 300, 1024, 128, 999 } },
                     // A host that announces no maximum at all: the followers must not stand still.
                     BlockPattern { "maximumAnnouncedAsZero", 0, { 256 } },
                     // Other rates, full blocks; at 2048 samples 30 ms is less than one block.
                     BlockPattern { "at44100blocks64", 64, { 64 }, 44100.0 },
                     BlockPattern { "at44100blocks512", 512, { 512 }, 44100.0 },
                     BlockPattern { "at44100blocks2048", 2048, { 2048 }, 44100.0 },
                     BlockPattern { "at96000blocks512", 512, { 512 }, 96000.0 }),
    [] (const testing::TestParamInfo<BlockPattern>& testCase) { return std::string (testCase.param.name); });

TEST (FollowersPerBlockLength, FullBlocksKeepThePreparedCoefficients)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    const auto prepared = ProcessorTestAccess::snapshot (p);

    testsignals::run (p, 2, 512, 3, [] (int k) { return 0.01f * static_cast<float> (k % 50); });
    const auto afterFullBlocks = ProcessorTestAccess::snapshot (p);
    EXPECT_EQ (afterFullBlocks.levelCoeffFast, prepared.levelCoeffFast);
    EXPECT_EQ (afterFullBlocks.levelCoeffSlow, prepared.levelCoeffSlow);

    // A shorter block gets its own, and a full one brings the prepared ones back.
    testsignals::run (p, 2, 64, 1, [] (int) { return 0.1f; });
    EXPECT_NEAR (ProcessorTestAccess::snapshot (p).levelCoeffFast, std::exp (-64.0 / (44100.0 * 0.03)),
                 2.0e-6);
    testsignals::run (p, 2, 512, 1, [] (int) { return 0.1f; });
    EXPECT_EQ (ProcessorTestAccess::snapshot (p).levelCoeffFast, prepared.levelCoeffFast);
}

TEST (RiderPerBlockLength, SmallAndLargeBlocksRideAVocalAlike)
{
    // The same vocal-like minute in 64-sample and in 1024-sample blocks, prepared for 1024 both times; the
    // ride gain compared every 1024 samples.
    constexpr double sampleRate = 48000.0;
    const auto vocal = testsignals::vocalLike (sampleRate, 60.0);
    std::vector<float> gainsDb[2];
    const int blockSizes[] = { 64, 1024 };

    for (auto run = 0; run < 2; ++run)
    {
        OrvanteAudioProcessor p;
        p.prepareToPlay (sampleRate, 1024);
        auto signal = vocal;
        juce::MidiBuffer midi;

        for (auto start = 0; start + 1024 <= signal.getNumSamples(); start += 1024)
        {
            for (auto k = start; k < start + 1024; k += blockSizes[run])
            {
                juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, k, blockSizes[run]);
                p.processBlock (block, midi);
            }

            gainsDb[run].push_back (20.0f * std::log10 (ProcessorTestAccess::snapshot (p).rideGain));
        }
    }

    std::vector<float> differences;
    auto bias = 0.0;

    for (size_t i = 0; i < gainsDb[0].size(); ++i)
    {
        differences.push_back (std::abs (gainsDb[0][i] - gainsDb[1][i]));
        bias += static_cast<double> (gainsDb[0][i] - gainsDb[1][i]);
    }

    bias /= static_cast<double> (differences.size());
    std::sort (differences.begin(), differences.end());
    const auto median = differences[differences.size() / 2];
    const auto percentile95 = differences[differences.size() * 95 / 100];

    // Shorter blocks decide more often, so the curves part for a moment at each onset. What stays is the
    // measure's own: the RMS of short blocks averages a little lower than that of long ones, and the rider
    // lifts the small blocks' quiet passages by a few tenths of a dB more. With the coefficients fixed for
    // the prepared size, the 95th percentile was near 6 dB.
    EXPECT_LT (std::abs (bias), 0.5);
    EXPECT_LT (median, 0.6f);
    EXPECT_LT (percentile95, 2.0f);
}
