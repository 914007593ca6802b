#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// A two-channel delay by a whole number of samples L: every frame stored comes back L frames later, and the
// first L frames after prepare() come back as silence. Whole steps only, so there is nothing to interpolate
// and no index arithmetic beyond one wrap per frame.
class LookAheadLine final
{
public:
    LookAheadLine() = default;

    // Sizes and clears the line; allocates, so never on the audio thread.
    void prepare (int delayInSamples);

    struct Frame
    {
        float left, right;
    };

    // The line's position, kept in registers while a block runs; hand it back with finish().
    struct Cursor
    {
        Frame* frames;
        int position;
        int length;

        // Stores a frame and returns, in the same variables, the frame stored L frames before it.
        void exchange (float& l, float& r) noexcept
        {
            if (length == 0)
                return;

            auto& slot = frames[position];
            const auto stored = slot;
            slot = { l, r };
            l = stored.left;
            r = stored.right;

            if (++position == length)
                position = 0;
        }
    };

    Cursor start() noexcept { return { frames.data(), position, delay }; }
    void finish (const Cursor& cursor) noexcept { position = cursor.position; }

private:
    std::vector<Frame> frames;
    int position = 0;
    int delay = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAheadLine)
};
