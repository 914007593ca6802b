#include "OrvanteAudioProcessor.h"

#include "GainRules.h"
#include "LevelMath.h"
#include "ParameterSpec.h"
#include "RampTarget.h"
#include "TimeConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace
{
constexpr auto productName = "ORVANTE";

constexpr auto transientThresholdId = "transientThresholdDb";
constexpr auto upwardCompThresholdId = "upwardCompThresholdDb";
constexpr auto referenceId = "referenceDb";

// Samples are held within +-2^40 (about +241 dBFS): far beyond any real signal, and small enough that the
// ride gain (+24 dB at most), the push (+12 dB at most) and every sum of squares stay finite for any block
// length, so that no stage can overflow on finite input.
constexpr float largestSample = 1099511627776.0f;

// The 30 ms input level above which the window shows a signal as present.
constexpr float presenceDb = -50.0f;

// A stored number: the property's text read by the framework's text-to-number rule, as a float.
float readFloat (const juce::ValueTree& tree, const char* name, double defaultValue)
{
    return static_cast<float> (static_cast<double> (tree.getProperty (name, defaultValue)));
}

// A one-pole coefficient with its complement, formed once per block rather than on every step.
struct Pole
{
    float coefficient, complement;

    explicit Pole (float c) noexcept
        : coefficient (c)
        , complement (1.0f - c)
    {
    }

    // (1 - c) x + c y: the follower's step from y toward x.
    float step (float state, float input) const noexcept { return complement * input + coefficient * state; }
};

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

    // Follows the detector value (|L| + |R|) / 2, given as |L| + |R|: the complements carry the half, which
    // as a power of two changes no rounding. Rising input takes the attack coefficient: as the attack is the
    // shorter time, that step is the larger of the two exactly when the input lies above the envelope, so the
    // larger step is taken without a branch that the signal would keep mispredicting. The input is finite:
    // the block was checked first.
    void follow (float sumOfMagnitudes) noexcept
    {
        for (auto j = 0; j < 2; ++j)
            envelope[j] = std::max (attackComplement[j] * sumOfMagnitudes + attackCoeff[j] * envelope[j],
                                    releaseComplement[j] * sumOfMagnitudes + releaseCoeff[j] * envelope[j]);
    }
};

// The ceiling's gain envelope with its coefficients, for the length of a block.
struct Ceiling
{
    float envelope;
    Pole attack, release;

    // A falling gain takes the attack coefficient, the shorter time: that step is the smaller of the two
    // exactly when the gain lies below the envelope. The envelope never rises above 1, the largest gain, so a
    // peak at or below the ceiling (gain 1) always takes the release.
    float next (float peak) noexcept
    {
        if (!(peak > orvante::ceilingLevel))
            envelope = release.step (envelope, 1.0f);
        else
        {
            const auto gain = orvante::ceilingGain (peak);
            envelope = std::min (attack.step (envelope, gain), release.step (envelope, gain));
        }

        return envelope;
    }

    // Whether a release step toward a gain of 1 gives the envelope back unchanged: then so does every later
    // one, as long as no peak exceeds the ceiling. The envelope settles there some time after a peak.
    bool restsAtUnity() const noexcept { return release.step (envelope, 1.0f) == envelope; }
};

using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// A ramp that gives its target on every call and would not be moved by a target of 1: a frame that is no
// transient leaves it as it is.
bool restsAtUnity (const LinearRamp& ramp) noexcept
{
    return !ramp.isSmoothing() && orvante::nearlyEqual (1.0f, ramp.getTargetValue());
}

// The per-sample chain for one block, its state in locals: as far as the compiler knows, the sample pointers
// could alias the processor's members, which would send every step of every recursion through memory.
//
// Frames go through in runs that the look-ahead ring holds contiguously. Within a run, groups of four frames
// take every step that does not recur from frame to frame four frames at a time, and skip the general forms
// in the common cases (no transient, push not ramping, no peak over the ceiling); the rest goes frame by
// frame. Both compute the same values for every frame; only the order in which the output meter's squares
// are added differs.
class Chain
{
public:
    Chain (Detector d, Ceiling c, const LinearRamp& transientRamp, const LinearRamp& pushRamp,
           orvante::RideRamp rideRamp) noexcept
        : detector (d)
        , ceiling (c)
        , transient (transientRamp)
        , push (pushRamp)
        , ride (rideRamp)
    {
    }

    // numFrames consecutive frames, from in to out (in place is fine); with one input
    // channel the right side repeats the left. The ring span gives the frames leaving the look-ahead and
    // takes the ones entering it.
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

    float sumLeft() const noexcept
    {
        return sumLeftFrames + sumLeftFours;
    }
    float sumRight() const noexcept
    {
        return sumRightFrames + sumRightFours;
    }

    Detector detector;
    Ceiling ceiling;
    LinearRamp transient, push;

private:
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
        const auto transientGain =
            !orvante::isTransient (fast, slow) && restsAtUnity (transient)
                ? transient.getTargetValue()
                : orvante::nextRampValue (transient, orvante::transientTargetGain (fast, slow));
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
        const auto ceilingLevel = _mm_set1_ps (orvante::ceilingLevel);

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

            // The transient test of orvante::isTransient, four frames at once.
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
                    gains[j] =
                        orvante::nextRampValue (transient, orvante::transientTargetGain (fasts[j], slows[j]));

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

            if (ceilingResting && _mm_movemask_ps (_mm_cmpgt_ps (peaks, ceilingLevel)) == 0)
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

    static float horizontalSum (__m128 v) noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, v);
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
#endif

    orvante::RideRamp ride;
    float sumLeftFrames = 0.0f, sumRightFrames = 0.0f;
    float sumLeftFours = 0.0f, sumRightFours = 0.0f;
};

struct SquareSums
{
    float left, right;
};

// Squares summed in sample order; one channel is summed once and stands for both sides.
SquareSums sumSquares (const float* left, const float* right, int numSamples) noexcept
{
    auto sumLeft = 0.0f;
    auto sumRight = 0.0f;

    if (left == right)
    {
        for (auto k = 0; k < numSamples; ++k)
            sumLeft += left[k] * left[k];

        return { sumLeft, sumLeft };
    }

    for (auto k = 0; k < numSamples; ++k)
    {
        sumLeft += left[k] * left[k];
        sumRight += right[k] * right[k];
    }

    return { sumLeft, sumRight };
}

// Not-a-number becomes silence, and everything else is held within +-largestSample.
void sanitise (float* samples, int numSamples) noexcept
{
    for (auto k = 0; k < numSamples; ++k)
        samples[k] = std::isnan (samples[k]) ? 0.0f : std::clamp (samples[k], -largestSample, largestSample);
}

// The look-ahead in whole frames, truncated. Below 200 Hz, which no host runs at, that would be no frame at
// all, and a rate that is no positive number would give nonsense: the line keeps at least one frame, and at
// most what a 20 MHz rate needs.
int lookAheadFrames (double sampleRate) noexcept
{
    const auto frames = sampleRate * orvante::times::lookAheadMilliseconds / 1000.0;
    return frames >= 1.0 ? static_cast<int> (std::min (frames, 100000.0)) : 1;
}

// The comparison a compare-and-swap makes.
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// The block RMS of the louder side.
template <typename Sums>
float louderSide (Sums sums, int numSamples) noexcept
{
    const auto n = static_cast<float> (numSamples);
    return std::max (std::sqrt (sums.left / n), std::sqrt (sums.right / n));
}
} // namespace

OrvanteAudioProcessor::OrvanteAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
}

OrvanteAudioProcessor::~OrvanteAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OrvanteAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (orvante::parameters::push.create());
    layout.add (orvante::parameters::zoneWidth.create());
    return layout;
}

void OrvanteAudioProcessor::setReferenceDb (float newReferenceDb)
{
    referenceDb.store (newReferenceDb);
    targetDb.store (newReferenceDb);
}

const juce::String OrvanteAudioProcessor::getName() const
{
    return productName;
}

void OrvanteAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    using namespace orvante::times;

    currentSampleRate = sampleRate;

    const auto lookAhead = lookAheadFrames (sampleRate);
    limiterDelay.prepare (lookAhead);
    bypassDelay.prepare (lookAhead);

    fastAttackCoeff = orvante::sampleRateCoefficient (sampleRate, fastAttackSeconds);
    fastReleaseCoeff = orvante::sampleRateCoefficient (sampleRate, fastReleaseSeconds);
    slowAttackCoeff = orvante::sampleRateCoefficient (sampleRate, slowAttackSeconds);
    slowReleaseCoeff = orvante::sampleRateCoefficient (sampleRate, slowReleaseSeconds);

    // The block-rate coefficients follow each block's own length; these are the ones for full blocks.
    levelCoeffBlockLength = 0;
    rideCoeffBlockLength = 0;

    if (maximumExpectedSamplesPerBlock > 0)
        updateLevelCoefficients (maximumExpectedSamplesPerBlock);

    inputLevelState = 0.0f;
    inputSlowState = 0.0f;
    outputSlowState = 0.0f;
    fastEnvelope = 0.0f;
    slowEnvelope = 0.0f;
    rideGain = 1.0f;

    transientSmoother.reset (sampleRate, transientRampSeconds);
    transientSmoother.setCurrentAndTargetValue (1.0f);
    pushSmoother.reset (sampleRate, pushRampSeconds);
    pushSmoother.setCurrentAndTargetValue (1.0f);

    limiterAttackCoeff = orvante::sampleRateCoefficient (sampleRate, ceilingAttackSeconds);
    limiterReleaseCoeff = orvante::sampleRateCoefficient (sampleRate, ceilingReleaseSeconds);
    limiterEnvelope = 1.0f;

    // Both lines hold silence, which is what either would give out now: neither needs feeding first.
    bypassFade.reset (sampleRate, bypassFadeSeconds);
    bypassFade.setCurrentAndTargetValue (1.0f);
    limiterDelayFed = lookAhead;
    bypassDelayFed = lookAhead;
    firstBlockSincePrepare = true;

    pushParameter = apvts.getRawParameterValue (orvante::parameters::push.id);
    zoneWidthParameter = apvts.getRawParameterValue (orvante::parameters::zoneWidth.id);

    setLatencySamples (lookAhead);
}

void OrvanteAudioProcessor::releaseResources() {}

void OrvanteAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processOrBypass (buffer, false);
}

void OrvanteAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processOrBypass (buffer, true);
}

void OrvanteAudioProcessor::processOrBypass (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // A host may process before it activates the plug-in, and nothing stops it: until prepareToPlay there
    // is no look-ahead to send the audio through.
    if (!limiterDelay.isPrepared())
    {
        buffer.clear();
        return;
    }

    const auto numInputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());

    if (numInputs == 0)
        return;

    const auto numSamples = buffer.getNumSamples();

    for (auto channel = numInputs; channel < std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
         ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numSamples == 0)
        return;

    const auto push = pushParameter->load();
    const auto zoneWidth = zoneWidthParameter->load();

    if (push != pushTargetDb)
    {
        pushTargetDb = push;
        pushTargetGain = orvante::dbToGain (push);
    }

    orvante::setRampTarget (pushSmoother, pushTargetGain);
    updateLevelCoefficients (numSamples);
    updateRideCoefficient (zoneWidth, numSamples);

    // With one input channel, channel 0 stands for both sides.
    const auto oneChannel = numInputs == 1;
    auto* left = buffer.getWritePointer (0);
    auto* right = oneChannel ? left : buffer.getWritePointer (1);

    const auto level = measureInputLevel (left, right, numSamples);
    const auto inputDb = updateInputFollowers (level);
    const auto target = copyTargetToReference();

    const auto zone = orvante::decideZone (inputDb, target, zoneWidth);
    zoneState.store (static_cast<int> (zone.state));

    // The same coefficient serves rising and falling gain.
    const auto newRideGain = (1.0f - rideAttackCoeff) * zone.gain + rideAttackCoeff * rideGain;

    // Right after prepareToPlay both lines give out silence, so the first block may start where it is.
    const auto fadeTarget = bypassed ? 0.0f : 1.0f;

    if (firstBlockSincePrepare)
        bypassFade.setCurrentAndTargetValue (fadeTarget);
    else if (bypassFade.getTargetValue() != fadeTarget)
        bypassFade.setTargetValue (fadeTarget);

    firstBlockSincePrepare = false;

    const auto settled = !bypassFade.isSmoothing();
    auto levelOut = level;

    if (settled && bypassFade.getCurrentValue() == 0.0f)
    {
        // Bypassed: the rider keeps its block-rate gain on the input, so that it is ready when the bypass
        // ends; the audio only passes the look-ahead.
        oneChannel ? passDry<true> (left, right, numSamples) : passDry<false> (left, right, numSamples);
        rideGain = newRideGain;
        limiterDelayFed = 0;
    }
    else if (settled)
    {
        levelOut = louderSide (
            oneChannel ? processChain<true, Pass::process> (left, right, numSamples, newRideGain)
                       : processChain<false, Pass::process> (left, right, numSamples, newRideGain),
            numSamples);
        bypassDelayFed = 0;
    }
    else
    {
        levelOut = louderSide (
            oneChannel ? processChain<true, Pass::crossfade> (left, right, numSamples, newRideGain)
                       : processChain<false, Pass::crossfade> (left, right, numSamples, newRideGain),
            numSamples);
    }

    updateOutputFollower (levelOut);
    signalPresent.store (inputDb > presenceDb, std::memory_order_relaxed);
}

void OrvanteAudioProcessor::updateLevelCoefficients (int numSamples) noexcept
{
    if (numSamples == levelCoeffBlockLength)
        return;

    // The block rate: blocks of this length per second. The 30 ms follower never gets less than one block.
    const auto blocksPerSecond = static_cast<float> (currentSampleRate) / static_cast<float> (numSamples);
    levelCoeffFast =
        orvante::onePoleCoefficient (std::max (blocksPerSecond * orvante::times::levelFastSeconds, 1.0f));
    levelCoeffSlow = orvante::onePoleCoefficient (blocksPerSecond * orvante::times::levelSlowSeconds);
    levelCoeffBlockLength = numSamples;
}

void OrvanteAudioProcessor::updateRideCoefficient (float zoneWidthDb, int numSamples) noexcept
{
    if (numSamples == rideCoeffBlockLength && zoneWidthDb == rideCoeffZoneWidthDb)
        return;

    const auto blocksPerSecond = static_cast<float> (currentSampleRate) / static_cast<float> (numSamples);
    rideAttackCoeff = orvante::onePoleCoefficient (orvante::rideTimeSeconds (zoneWidthDb) * blocksPerSecond);
    rideCoeffBlockLength = numSamples;
    rideCoeffZoneWidthDb = zoneWidthDb;
}

float OrvanteAudioProcessor::measureInputLevel (float* left, float* right, int numSamples) noexcept
{
    auto sums = sumSquares (left, right, numSamples);

    // A block whose RMS lies above the largest sample, or that holds a sample which is not a number, is
    // cleaned in place before anything else sees it. The test costs nothing on ordinary blocks.
    const auto limit = static_cast<float> (numSamples) * largestSample * largestSample;

    if (!(sums.left <= limit && sums.right <= limit))
    {
        sanitise (left, numSamples);

        if (right != left)
            sanitise (right, numSamples);

        sums = sumSquares (left, right, numSamples);
    }

    return louderSide (sums, numSamples);
}

float OrvanteAudioProcessor::updateInputFollowers (float level) noexcept
{
    inputLevelState = Pole (levelCoeffFast).step (inputLevelState, level);
    inputSlowState = Pole (levelCoeffSlow).step (inputSlowState, level);

    const auto inputDb = orvante::levelToDb (inputLevelState);
    inputLevelDb.store (inputDb);
    inputLevelSlowDb.store (orvante::levelToDb (inputSlowState));
    return inputDb;
}

float OrvanteAudioProcessor::copyTargetToReference() noexcept
{
    const auto target = targetDb.load();

    // setReferenceDb writes referenceDb before targetDb. When referenceDb no longer holds what this thread
    // last left there, a writer has been at work since, and its value is newer than the target just read.
    // A target equal to that value would change nothing either way, so the locked exchange is left out.
    if (!sameBits (target, lastReferenceDb))
    {
        auto expected = lastReferenceDb;
        lastReferenceDb = referenceDb.compare_exchange_strong (expected, target) ? target : expected;
    }

    return target;
}

template <bool oneChannel, OrvanteAudioProcessor::Pass pass>
OrvanteAudioProcessor::ChainSums
OrvanteAudioProcessor::processChain (float* left, float* right, int numSamples, float newRideGain) noexcept
{
    Chain chain (Detector (fastEnvelope, slowEnvelope, fastAttackCoeff, fastReleaseCoeff, slowAttackCoeff,
                           slowReleaseCoeff),
                 Ceiling { limiterEnvelope, Pole (limiterAttackCoeff), Pole (limiterReleaseCoeff) },
                 transientSmoother, pushSmoother, orvante::RideRamp (rideGain, newRideGain, numSamples));

    if constexpr (pass == Pass::process)
    {
        // With one input channel both pointers name channel 0.
        for (auto k = 0; k < numSamples;)
        {
            const auto span = limiterDelay.nextSpan (numSamples - k);
            chain.run<oneChannel> (span.numFrames, left + k, right + k, span.left, span.right, left + k,
                                   right + k);
            k += span.numFrames;
        }
    }
    else
    {
        // Frame by frame: the two lines need not stand at the same place.
        auto fade = bypassFade;
        const auto towardDry = fade.getTargetValue() == 0.0f;
        const auto lookAhead = limiterDelay.getLength();

        for (auto k = 0; k < numSamples; ++k)
        {
            const auto wet = limiterDelay.nextSpan (1);
            const auto dry = bypassDelay.nextSpan (1);
            auto outLeft = 0.0f;
            auto outRight = 0.0f;
            chain.run<oneChannel> (1, left + k, right + k, wet.left, wet.right, &outLeft, &outRight);

            if constexpr (oneChannel)
                outRight = outLeft;

            // A line that has not yet been fed its length of frames since it lay idle still gives out stale
            // ones: the fade waits until the line it heads for is current.
            const auto ready = (towardDry ? bypassDelayFed : limiterDelayFed) >= lookAhead;
            const auto mix = ready ? fade.getNextValue() : fade.getCurrentValue();
            limiterDelayFed = std::min (limiterDelayFed + 1, lookAhead);
            bypassDelayFed = std::min (bypassDelayFed + 1, lookAhead);

            const auto dryLeft = *dry.left;
            const auto dryRight = *dry.right;
            *dry.left = left[k];
            *dry.right = right[k];

            left[k] = mix * outLeft + (1.0f - mix) * dryLeft;

            if constexpr (!oneChannel)
                right[k] = mix * outRight + (1.0f - mix) * dryRight;
        }

        bypassFade = fade;
    }

    rideGain = newRideGain;
    fastEnvelope = chain.detector.envelope[0];
    slowEnvelope = chain.detector.envelope[1];
    transientSmoother = chain.transient;
    pushSmoother = chain.push;
    limiterEnvelope = chain.ceiling.envelope;
    return { chain.sumLeft(), chain.sumRight() };
}

template <bool oneChannel>
void OrvanteAudioProcessor::passDry (float* left, float* right, int numSamples) noexcept
{
    for (auto k = 0; k < numSamples;)
    {
        const auto span = bypassDelay.nextSpan (numSamples - k);

        for (auto i = 0; i < span.numFrames; ++i)
        {
            const auto inLeft = left[k + i];
            const auto inRight = right[k + i];
            left[k + i] = span.left[i];

            if constexpr (!oneChannel)
                right[k + i] = span.right[i];

            span.left[i] = inLeft;
            span.right[i] = inRight;
        }

        k += span.numFrames;
    }
}

void OrvanteAudioProcessor::updateOutputFollower (float levelOut) noexcept
{
    outputSlowState = Pole (levelCoeffSlow).step (outputSlowState, levelOut);
    outputLevelSlowDb.store (orvante::levelToDb (outputSlowState));
}

double OrvanteAudioProcessor::getTailLengthSeconds() const
{
    return 0.013;
}

bool OrvanteAudioProcessor::acceptsMidi() const
{
    return false;
}

bool OrvanteAudioProcessor::producesMidi() const
{
    return false;
}

bool OrvanteAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* OrvanteAudioProcessor::createEditor()
{
    // The host's generic parameter view stands in until the plug-in has a window of its own.
    return nullptr;
}

bool OrvanteAudioProcessor::hasEditor() const
{
    return false;
}

int OrvanteAudioProcessor::getNumPrograms()
{
    return 1;
}

int OrvanteAudioProcessor::getCurrentProgram()
{
    return 0;
}

void OrvanteAudioProcessor::setCurrentProgram (int) {}

const juce::String OrvanteAudioProcessor::getProgramName (int)
{
    return {};
}

void OrvanteAudioProcessor::changeProgramName (int, const juce::String&) {}

void OrvanteAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The three values go on the copy only; the live tree never carries them.
    auto state = apvts.copyState();
    state.setProperty (transientThresholdId, static_cast<double> (transientThresholdDb), nullptr);
    state.setProperty (upwardCompThresholdId, static_cast<double> (upwardCompThresholdDb), nullptr);
    state.setProperty (referenceId, static_cast<double> (referenceDb.load()), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvanteAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    dropNonFiniteParameterValues (restored);
    addMissingParameterChildren (restored);
    apvts.replaceState (restored);

    transientThresholdDb = readFloat (apvts.state, transientThresholdId, 6.0);
    upwardCompThresholdDb = readFloat (apvts.state, upwardCompThresholdId, -36.0);

    // A target that is not a finite float counts as absent: the zone rule cannot work around it.
    const auto reference = readFloat (apvts.state, referenceId, -31.0);
    setReferenceDb (std::isfinite (reference) ? reference : -31.0f);
}

void OrvanteAudioProcessor::addMissingParameterChildren (juce::ValueTree& tree) const
{
    // A parameter that the restored tree does not name keeps its value. Left to the framework, the child
    // it creates would come without a value and reset the parameter to its default.
    juce::StringArray ids;

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->paramID);

    ids.sort (false);

    for (const auto& id : ids)
    {
        if (tree.getChildWithProperty ("id", id).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", apvts.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }
}

void OrvanteAudioProcessor::dropNonFiniteParameterValues (juce::ValueTree& tree) const
{
    for (auto child : tree)
    {
        const auto isParameter = apvts.getParameter (child.getProperty ("id").toString()) != nullptr;

        if (isParameter && child.hasProperty ("value") &&
            !std::isfinite (static_cast<double> (child.getProperty ("value"))))
            child.removeProperty ("value", nullptr);
    }
}

bool OrvanteAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo() &&
           layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvanteAudioProcessor();
}
