/*
 * Sizes the silent delay line; at length 0, exchange() passes audio straight through.
 */
#include "LookAheadLine.h"

#include <algorithm>

void LookAheadLine::prepare (int delayInSamples)
{
    delay = std::max (delayInSamples, 0);
    frames.assign (static_cast<size_t> (delay), Frame {});
    position = 0;
}
