#pragma once

#include <cstdint>

// The part of the zone meter under the mouse or being dragged. The values are fixed: the hover text tests
// them.
enum class MeterZone : std::int32_t
{
    none = 0,
    upperEdge = 1, // the bracket line at the target plus half the zone width
    lowerEdge = 2, // the bracket line at the target minus half the zone width
    meterBody = 7  // the bar area right of the handles (hover only)
};
