#include "engine/LookAheadRing.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using OldLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

// The look-ahead as it was: a two-channel line of delay L, prepared the same way.
void prepareOldLine (OldLine& line, double sampleRate, int lookAhead)
{
    line.prepare ({ sampleRate, 512, 2 });
    line.setMaximumDelayInSamples (lookAhead + 1);
    line.setDelay (static_cast<float> (lookAhead));
    line.reset();
}

struct Frame
{
    float left, right;
};

// Runs the frames through the ring in runs of the given lengths, in turn, as the processor hands them over.
std::vector<Frame> throughRing (orvante::LookAheadRing& ring, const std::vector<Frame>& in,
                                const std::vector<int>& runLengths)
{
    std::vector<Frame> out (in.size());
    size_t k = 0;

    for (size_t run = 0; k < in.size(); ++run)
    {
        const auto wanted = std::min (runLengths[run % runLengths.size()], static_cast<int> (in.size() - k));
        auto remaining = wanted;

        while (remaining > 0)
        {
            const auto span = ring.nextSpan (remaining);
            EXPECT_GT (span.numFrames, 0);

            for (auto i = 0; i < span.numFrames; ++i, ++k)
            {
                out[k] = { span.left[i], span.right[i] };
                span.left[i] = in[k].left;
                span.right[i] = in[k].right;
            }

            remaining -= span.numFrames;
        }
    }

    return out;
}

std::vector<Frame> throughOldLine (OldLine& line, const std::vector<Frame>& in)
{
    std::vector<Frame> out;

    for (const auto& frame : in)
    {
        line.pushSample (0, frame.left);
        line.pushSample (1, frame.right);
        const auto left = line.popSample (0);
        out.push_back ({ left, line.popSample (1) });
    }

    return out;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Speech-like material: a few partials under an envelope, pauses of digital silence, and now and then a
// sample at or beyond full scale. No negative zeros: the old line adds 0 x (next - x) to every sample, which
// turns -0 into +0, and that is the one difference between the two for finite input.
std::vector<Frame> material (int numFrames)
{
    std::vector<Frame> frames;
    juce::Random random (7);

    for (auto k = 0; k < numFrames; ++k)
    {
        const auto t = static_cast<float> (k);
        const auto pause = (k / 3000) % 5 == 4;
        const auto envelope = 0.5f + 0.5f * std::sin (0.0007f * t);
        auto left = pause ? 0.0f : envelope * (0.6f * std::sin (0.031f * t) + 0.3f * std::sin (0.173f * t));
        auto right =
            pause ? 0.0f : envelope * (0.5f * std::sin (0.027f * t + 1.0f) + random.nextFloat() * 0.1f);

        if (!pause && random.nextInt (500) == 0)
            left = random.nextBool() ? 3.7f : -1.25f;

        frames.push_back ({ left == 0.0f ? 0.0f : left, right == 0.0f ? 0.0f : right });
    }

    return frames;
}

struct RingCase
{
    const char* name;
    double sampleRate;
    int lookAhead;
    std::vector<int> runLengths;
};

void PrintTo (const RingCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookAheadRingAgainstDelayLine : public testing::TestWithParam<RingCase>
{
};
} // namespace

TEST_P (LookAheadRingAgainstDelayLine, GivesTheSameBitsForFiniteInput)
{
    const auto& c = GetParam();
    const auto in = material (20000);

    orvante::LookAheadRing ring;
    ring.prepare (c.lookAhead);
    OldLine line;
    prepareOldLine (line, c.sampleRate, c.lookAhead);

    const auto fromRing = throughRing (ring, in, c.runLengths);
    const auto fromLine = throughOldLine (line, in);

    for (size_t k = 0; k < in.size(); ++k)
    {
        ASSERT_TRUE (sameBits (fromRing[k].left, fromLine[k].left)) << "frame " << k;
        ASSERT_TRUE (sameBits (fromRing[k].right, fromLine[k].right)) << "frame " << k;
    }

    // Both are the input L frames later, with silence before it.
    for (auto k = 0; k < c.lookAhead; ++k)
        ASSERT_EQ (fromRing[(size_t) k].left, 0.0f) << k;

    EXPECT_EQ (fromRing[(size_t) c.lookAhead + 1234].left, in[1234].left);
}

INSTANTIATE_TEST_SUITE_P (
    LengthsAndRuns, LookAheadRingAgainstDelayLine,
    testing::Values (RingCase { "rate44100Blocks512", 44100.0, 220, { 512 } },
                     RingCase { "rate48000Blocks64", 48000.0, 240, { 64 } },
                     RingCase { "rate96000VaryingBlocks", 96000.0, 480, { 1, 7, 480, 1000, 33, 2048 } },
                     RingCase { "oneFrame", 200.0, 1, { 3, 1, 5 } }),
    [] (const testing::TestParamInfo<RingCase>& testCase) { return std::string (testCase.param.name); });

TEST (LookAheadRing, AnInfiniteSampleLeavesItsNeighboursAsTheyWere)
{
    constexpr int lookAhead = 240;
    auto in = material (2000);
    const auto inf = std::numeric_limits<float>::infinity();
    in[1000] = { inf, -inf };

    orvante::LookAheadRing ring;
    ring.prepare (lookAhead);
    const auto out = throughRing (ring, in, { 512 });

    EXPECT_EQ (out[1000 + lookAhead].left, inf);
    EXPECT_EQ (out[1000 + lookAhead].right, -inf);

    for (const auto k : { 999, 1001 })
    {
        EXPECT_EQ (out[(size_t) (k + lookAhead)].left, in[(size_t) k].left) << k;
        EXPECT_EQ (out[(size_t) (k + lookAhead)].right, in[(size_t) k].right) << k;
    }

    // The interpolating line it replaces spread the infinity into the frame after it: 0 x (inf - x) is not a
    // number.
    OldLine line;
    prepareOldLine (line, 48000.0, lookAhead);
    const auto old = throughOldLine (line, in);
    EXPECT_TRUE (std::isnan (old[1001 + lookAhead].left));
}

TEST (LookAheadRing, SpansCoverTheRingInOrderAndClearGivesSilence)
{
    orvante::LookAheadRing ring;
    EXPECT_FALSE (ring.isPrepared());
    ring.prepare (10);
    ASSERT_TRUE (ring.isPrepared());
    EXPECT_EQ (ring.getLength(), 10);

    // A span never runs past the end of the storage; the next one starts at its beginning.
    auto span = ring.nextSpan (7);
    EXPECT_EQ (span.numFrames, 7);
    auto* start = span.left;
    span = ring.nextSpan (7);
    EXPECT_EQ (span.numFrames, 3);
    EXPECT_EQ (span.left, start + 7);
    span = ring.nextSpan (100);
    EXPECT_EQ (span.numFrames, 10);
    EXPECT_EQ (span.left, start);

    for (auto i = 0; i < span.numFrames; ++i)
        span.left[i] = span.right[i] = 1.0f;

    ring.clear();
    span = ring.nextSpan (100);
    EXPECT_EQ (span.left, start);

    for (auto i = 0; i < span.numFrames; ++i)
    {
        EXPECT_EQ (span.left[i], 0.0f);
        EXPECT_EQ (span.right[i], 0.0f);
    }
}
