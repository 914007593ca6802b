/*
 * Reads out the output meter's squares: frames run singly and frames run in fours accumulate
 * apart, so each total joins two partial sums.
 */
#include "SampleChain.h"

namespace orvante
{
float SampleChain::sumLeft() const noexcept
{
    return sumLeftFrames + sumLeftFours;
}

float SampleChain::sumRight() const noexcept
{
    return sumRightFrames + sumRightFours;
}

#if JUCE_USE_SSE_INTRINSICS
float SampleChain::horizontalSum (__m128 v) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
#endif
} // namespace orvante
