#pragma once

#include "GainRules.h"
#include "LevelMath.h"
#include "RampTarget.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace orvante
{
// The per-sample chain for one block: ride gain, transient softener, push and look-ahead ceiling. Its state
// is held here, in a local of the block's call: as far as the compiler knows, the sample pointers could alias
// the processor's members, which would send every step of every recursion through memory.
//
// Frames go through in runs that the look-ahead ring holds contiguously. Within a run, groups of four frames
// take every step that does not recur from frame to frame four frames at a time, and skip the general forms
// in the common cases (no transient, push not ramping, no peak over the ceiling); the rest goes frame by
// frame. Both compute the same values for every frame; only the order in which the output meter's squares
// are added differs.
class SampleChain final
{
public:
    using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The transient detector's two envelopes, fast and slow side by side, so that one step can serve both.
    struct Detector
    {
        float envelope[2];
        float attackCoeff[2], attackComplement[2], releaseCoeff[2], releaseComplement[2];

        Detector (float fast, float slow, float fastAttack, float fastRelease, float slowAttack,
                  float slowRelease) noexcept
            : envelope { fast, slow }
            , attackCoeff { fastAttack, slowAttack }
            , attackComplement { 0.5f * (1.0f - fastAttack), 0.5f * (1.0f - slowAttack) }
            , releaseCoeff { fastRelease, slowRelease }
            , releaseComplement { 0.5f * (1.0f - fastRelease), 0.5f * (1.0f - slowRelease) }
        {
        }

        // Follows the detector value (|L| + |R|) / 2, given as |L| + |R|: the complements carry the half,
        // which as a power of two changes no rounding. Rising input takes the attack coefficient: as the
        // attack is the shorter time, that step is the larger of the two exactly when the input lies above
        // the envelope, so the larger step is taken without a branch that the signal would keep
        // mispredicting. The input is finite: the block was checked first.
        void follow (float sumOfMagnitudes) noexcept
        {
            for (auto j = 0; j < 2; ++j)
                envelope[j] =
                    std::max (attackComplement[j] * sumOfMagnitudes + attackCoeff[j] * envelope[j],
                              releaseComplement[j] * sumOfMagnitudes + releaseCoeff[j] * envelope[j]);
        }
    };

    // The ceiling's gain envelope with its coefficients, for the length of a block.
    struct Ceiling
    {
        float envelope;
        Pole attack, release;

        // A falling gain takes the attack coefficient, the shorter time: that step is the smaller of the two
        // exactly when the gain lies below the envelope. The envelope never rises above 1, the largest gain,
        // so a peak at or below the ceiling (gain 1) always takes the release.
        float next (float peak) noexcept
        {
            if (!(peak > ceilingLevel))
                envelope = release.step (envelope, 1.0f);
            else
            {
                const auto gain = ceilingGain (peak);
                envelope = std::min (attack.step (envelope, gain), release.step (envelope, gain));
            }

            return envelope;
        }

        // Whether a release step toward a gain of 1 gives the envelope back unchanged: then so does every
        // later one, as long as no peak exceeds the ceiling. The envelope settles there some time after a
        // peak.
        bool restsAtUnity() const noexcept { return release.step (envelope, 1.0f) == envelope; }
    };

    SampleChain (Detector d, Ceiling c, const LinearRamp& transientRamp, const LinearRamp& pushRamp,
                 RideRamp rideRamp) noexcept
        : detector (d)
        , ceiling (c)
        , transient (transientRamp)
        , push (pushRamp)
        , ride (rideRamp)
    {
    }

    // numFrames consecutive frames, from in to out (in place is fine); with one input channel the right side
    // repeats the left. The ring span gives the frames leaving the look-ahead and takes the ones entering it.
    template <bool oneChannel>
    void run (int numFrames, const float* inLeft, const float* inRight, float* ringLeft, float* ringRight,
              float* outLeft, float* outRight) noexcept
    {
        auto i = 0;
#if JUCE_USE_SSE_INTRINSICS
        i = runInFours<oneChannel> (numFrames, inLeft, inRight, ringLeft, ringRight, outLeft, outRight);
#endif
        for (; i < numFrames; ++i)
            runOne<oneChannel> (inLeft[i], inRight[i], ringLeft[i], ringRight[i], outLeft[i], outRight[i]);
    }

    // The output meter's sums of squares over the frames run so far.
    float sumLeft() const noexcept;
    float sumRight() const noexcept;

    Detector detector;
    Ceiling ceiling;
    LinearRamp transient, push;

private:
    // A ramp that gives its target on every call and would not be moved by a target of 1: a frame that is no
    // transient leaves it as it is.
    static bool restsAtUnity (const LinearRamp& ramp) noexcept
    {
        return !ramp.isSmoothing() && nearlyEqual (1.0f, ramp.getTargetValue());
    }

    template <bool oneChannel>
    void runOne (float inLeft, float inRight, float& ringLeft, float& ringRight, float& outLeft,
                 float& outRight) noexcept
    {
        const auto gain = ride.next();
        auto l = inLeft * gain;
        auto r = oneChannel ? l : inRight * gain;

        detector.follow (std::abs (l) + std::abs (r));
        const auto fast = detector.envelope[0];
        const auto slow = detector.envelope[1];
        const auto transientGain = !isTransient (fast, slow) && restsAtUnity (transient)
                                       ? transient.getTargetValue()
                                       : nextRampValue (transient, transientTargetGain (fast, slow));
        l *= transientGain;
        r *= transientGain;
        sumLeftFrames += l * l;
        sumRightFrames += r * r;

        const auto pushGain = push.getNextValue();
        l *= pushGain;
        r *= pushGain;

        // The envelope is driven by the frame entering the line and applied to the one leaving it.
        const auto envelope = ceiling.next (std::max (std::abs (l), std::abs (r)));
        const auto delayedLeft = ringLeft;
        const auto delayedRight = ringRight;
        ringLeft = l;
        ringRight = r;
        outLeft = delayedLeft * envelope;

        if constexpr (!oneChannel)
            outRight = delayedRight * envelope;
    }

#if JUCE_USE_SSE_INTRINSICS
    // Returns how many frames it took: a multiple of four.
    template <bool oneChannel>
    int runInFours (int numFrames, const float* inLeft, const float* inRight, float* ringLeft,
                    float* ringRight, float* outLeft, float* outRight) noexcept
    {
        const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto presentLevel = _mm_set1_ps (0.000001f);
        const auto floorLevel = _mm_set1_ps (0.00001f);
        const auto thresholdRatio = _mm_set1_ps (2.5118864f);
        const auto ceiling4 = _mm_set1_ps (ceilingLevel);

        // Both detector envelopes in one register, lane 0 fast and lane 1 slow; the input terms (1 - c) x for
        // two frames in one register, lanes 0 and 1 for the first, 2 and 3 for the second.
        const auto attackCoeff = _mm_setr_ps (detector.attackCoeff[0], detector.attackCoeff[1], 0.0f, 0.0f);
        const auto releaseCoeff =
            _mm_setr_ps (detector.releaseCoeff[0], detector.releaseCoeff[1], 0.0f, 0.0f);
        const auto attackComplement =
            _mm_setr_ps (detector.attackComplement[0], detector.attackComplement[1],
                         detector.attackComplement[0], detector.attackComplement[1]);
        const auto releaseComplement =
            _mm_setr_ps (detector.releaseComplement[0], detector.releaseComplement[1],
                         detector.releaseComplement[0], detector.releaseComplement[1]);
        auto envelopes = _mm_setr_ps (detector.envelope[0], detector.envelope[1], 0.0f, 0.0f);

        // std::max (a, b) is _mm_max_ps (b, a), and std::min (a, b) _mm_min_ps (b, a), ties and all.
        const auto follow = [&] (__m128 attackInput, __m128 releaseInput)
        {
            envelopes = _mm_max_ps (_mm_add_ps (releaseInput, _mm_mul_ps (releaseCoeff, envelopes)),
                                    _mm_add_ps (attackInput, _mm_mul_ps (attackCoeff, envelopes)));
            return envelopes;
        };

        // What the ramps and the ceiling do while nothing happens; each is looked at again only after a group
        // that took its general form.
        auto transientResting = restsAtUnity (transient);
        auto transientGain = _mm_set1_ps (transient.getTargetValue());
        auto ceilingResting = ceiling.restsAtUnity();
        const auto pushSteady = !push.isSmoothing();
        const auto pushGain = _mm_set1_ps (push.getTargetValue());

        // Each group's frames with the ride gain applied, and the detector's input, are worked out one group
        // ahead: then they are ready when the detector's recursion, the longest chain here, reaches them.
        struct Frames
        {
            __m128 left, right, level;
        };

        const auto rideFrames = [&] (int first)
        {
            const auto g0 = ride.next();
            const auto g1 = ride.next();
            const auto g2 = ride.next();
            const auto g3 = ride.next();
            const auto gain = _mm_setr_ps (g0, g1, g2, g3);
            const auto left = _mm_mul_ps (_mm_loadu_ps (inLeft + first), gain);
            const auto right = oneChannel ? left : _mm_mul_ps (_mm_loadu_ps (inRight + first), gain);
            return Frames { left, right,
                            _mm_add_ps (_mm_and_ps (left, magnitude), _mm_and_ps (right, magnitude)) };
        };

        auto sumsLeft = _mm_setzero_ps();
        auto sumsRight = _mm_setzero_ps();
        auto i = 0;
        Frames next {};

        if (numFrames >= 4)
            next = rideFrames (0);

        for (; i + 4 <= numFrames; i += 4)
        {
            const auto current = next;

            if (i + 8 <= numFrames)
                next = rideFrames (i + 4);

            auto l = current.left;
            auto r = current.right;
            const auto level01 = _mm_unpacklo_ps (current.level, current.level);
            const auto level23 = _mm_unpackhi_ps (current.level, current.level);
            const auto attack01 = _mm_mul_ps (attackComplement, level01);
            const auto attack23 = _mm_mul_ps (attackComplement, level23);
            const auto release01 = _mm_mul_ps (releaseComplement, level01);
            const auto release23 = _mm_mul_ps (releaseComplement, level23);
            const auto e0 = follow (attack01, release01);
            const auto e1 = follow (_mm_movehl_ps (attack01, attack01), _mm_movehl_ps (release01, release01));
            const auto e2 = follow (attack23, release23);
            const auto e3 = follow (_mm_movehl_ps (attack23, attack23), _mm_movehl_ps (release23, release23));
            const auto e01 = _mm_unpacklo_ps (e0, e1);
            const auto e23 = _mm_unpacklo_ps (e2, e3);
            const auto fast = _mm_movelh_ps (e01, e23);
            const auto slow = _mm_movehl_ps (e23, e01);

            // The transient test of isTransient, four frames at once.
            const auto transients =
                _mm_and_ps (_mm_cmpgt_ps (slow, presentLevel),
                            _mm_cmpgt_ps (fast, _mm_mul_ps (thresholdRatio, _mm_max_ps (floorLevel, slow))));

            const auto noTransient = _mm_movemask_ps (transients) == 0;

            if (noTransient && transientResting)
            {
                l = _mm_mul_ps (l, transientGain);
                r = _mm_mul_ps (r, transientGain);
            }
            else if (noTransient && transient.getTargetValue() == 1.0f)
            {
                // The straight return to 1 after a transient: every frame's target is the ramp's own.
                alignas (16) float gains[4];

                for (auto& g : gains)
                    g = transient.getNextValue();

                l = _mm_mul_ps (l, _mm_load_ps (gains));
                r = _mm_mul_ps (r, _mm_load_ps (gains));
                transientResting = restsAtUnity (transient);
                transientGain = _mm_set1_ps (transient.getTargetValue());
            }
            else
            {
                alignas (16) float fasts[4], slows[4], gains[4];
                _mm_store_ps (fasts, fast);
                _mm_store_ps (slows, slow);

                for (auto j = 0; j < 4; ++j)
                    gains[j] = nextRampValue (transient, transientTargetGain (fasts[j], slows[j]));

                l = _mm_mul_ps (l, _mm_load_ps (gains));
                r = _mm_mul_ps (r, _mm_load_ps (gains));
                transientResting = restsAtUnity (transient);
                transientGain = _mm_set1_ps (transient.getTargetValue());
            }

            sumsLeft = _mm_add_ps (sumsLeft, _mm_mul_ps (l, l));
            sumsRight = _mm_add_ps (sumsRight, _mm_mul_ps (r, r));

            if (pushSteady)
            {
                l = _mm_mul_ps (l, pushGain);
                r = _mm_mul_ps (r, pushGain);
            }
            else
            {
                alignas (16) float gains[4];

                for (auto& g : gains)
                    g = push.getNextValue();

                l = _mm_mul_ps (l, _mm_load_ps (gains));
                r = _mm_mul_ps (r, _mm_load_ps (gains));
            }

            // The envelope is driven by the frame entering the line and applied to the one leaving it.
            const auto peaks = _mm_max_ps (_mm_and_ps (r, magnitude), _mm_and_ps (l, magnitude));
            __m128 envelopes4;

            if (ceilingResting && _mm_movemask_ps (_mm_cmpgt_ps (peaks, ceiling4)) == 0)
            {
                envelopes4 = _mm_set1_ps (ceiling.envelope);
            }
            else
            {
                alignas (16) float peak[4], envelope[4];
                _mm_store_ps (peak, peaks);

                for (auto j = 0; j < 4; ++j)
                    envelope[j] = ceiling.next (peak[j]);

                envelopes4 = _mm_load_ps (envelope);
                ceilingResting = ceiling.restsAtUnity();
            }

            const auto delayedLeft = _mm_loadu_ps (ringLeft + i);
            const auto delayedRight = _mm_loadu_ps (ringRight + i);
            _mm_storeu_ps (ringLeft + i, l);
            _mm_storeu_ps (ringRight + i, r);
            _mm_storeu_ps (outLeft + i, _mm_mul_ps (delayedLeft, envelopes4));

            if constexpr (!oneChannel)
                _mm_storeu_ps (outRight + i, _mm_mul_ps (delayedRight, envelopes4));
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, envelopes);
        detector.envelope[0] = lanes[0];
        detector.envelope[1] = lanes[1];
        sumLeftFours += horizontalSum (sumsLeft);
        sumRightFours += horizontalSum (sumsRight);
        return i;
    }

    static float horizontalSum (__m128 v) noexcept;
#endif

    RideRamp ride;
    float sumLeftFrames = 0.0f, sumRightFrames = 0.0f;
    float sumLeftFours = 0.0f, sumRightFours = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleChain)
};
} // namespace orvante
