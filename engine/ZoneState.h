#pragma once

#include <cstdint>

// Where the input level lay relative to the ride zone in the last block.
enum class ZoneState : std::int32_t
{
    inside = 0,     // within targetDb plus or minus half the zone width
    outside = 1,    // outside the zone by at most 24 dB
    farOutside = 2, // more than 24 dB outside
    silent = 3      // input below -58 dB
};
