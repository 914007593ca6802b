/*
 * Sizes and silences both channel arrays, which share one position that nextSpan() advances.
 */
#include "LookAheadRing.h"

#include <algorithm>

namespace orvante
{
void LookAheadRing::prepare (int lengthInFrames)
{
    jassert (lengthInFrames > 0);
    // A length of 0 would read as unprepared in isPrepared().
    length = std::max (lengthInFrames, 1);
    left.assign (static_cast<size_t> (length), 0.0f);
    right.assign (static_cast<size_t> (length), 0.0f);
    position = 0;
}

void LookAheadRing::clear() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    position = 0;
}
} // namespace orvante
