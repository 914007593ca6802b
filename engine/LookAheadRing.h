#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace orvante
{
// A delay of a whole number of stereo frames: every frame comes out again exactly as it went in, that many
// frames later, with silence before it. Nothing is interpolated, so one sample never leaks into another.
class LookAheadRing final
{
public:
    // Consecutive frames of the ring, one array per channel. Each holds the frame stored the ring's length
    // earlier; the caller reads it and stores the new frame in its place.
    struct Span
    {
        float* left;
        float* right;
        int numFrames;
    };

    LookAheadRing() = default;

    // A delay of lengthInFrames (at least 1), filled with silence. Allocates.
    void prepare (int lengthInFrames);

    // Silence again, at the same length.
    void clear() noexcept;

    bool isPrepared() const noexcept { return length > 0; }
    int getLength() const noexcept { return length; }

    // The next frames in ring order, at most maximumFrames of them and never past the end of the storage, so
    // that a block takes one span or a few. Only on a prepared ring.
    Span nextSpan (int maximumFrames) noexcept
    {
        const auto numFrames = std::min (maximumFrames, length - position);
        const Span span { left.data() + position, right.data() + position, numFrames };
        position += numFrames;

        if (position == length)
            position = 0;

        return span;
    }

private:
    std::vector<float> left, right;
    int length = 0;
    int position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAheadRing)
};
} // namespace orvante
