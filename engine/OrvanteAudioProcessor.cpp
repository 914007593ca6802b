#include "OrvanteAudioProcessor.h"

#include "GainRules.h"
#include "LevelMath.h"
#include "ParameterDefinition.h"
#include "RampTarget.h"
#include "SampleChain.h"
#include "StateEnvelope.h"
#include "TimeConstants.h"
#include "editor/OrvanteAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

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

// A value tree has no place for text: text and CDATA inside the state's elements are dropped before the
// tree is built. The state check bounds the nesting, so the recursion is shallow.
void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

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
    // setReferenceDb writes referenceDb and then targetDb, so referenceDb always holds the newest target
    // and this thread only reads. A copy of the target read here into referenceDb could put back an older
    // target when a write lands between the load and the store, and a compare-and-swap against the value
    // last seen cannot tell a target set twice to the same value apart from one never changed.
    const auto target = targetDb.load();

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
    inputLevelState = orvante::Pole (levelCoeffFast).step (inputLevelState, level);
    inputSlowState = orvante::Pole (levelCoeffSlow).step (inputSlowState, level);

    const auto inputDb = orvante::levelToDb (inputLevelState);
    inputLevelDb.store (inputDb);
    inputLevelSlowDb.store (orvante::levelToDb (inputSlowState));
    return inputDb;
}

template <bool oneChannel, OrvanteAudioProcessor::Pass pass>
OrvanteAudioProcessor::ChainSums
OrvanteAudioProcessor::processChain (float* left, float* right, int numSamples, float newRideGain) noexcept
{
    using orvante::SampleChain;
    SampleChain chain (SampleChain::Detector (fastEnvelope, slowEnvelope, fastAttackCoeff, fastReleaseCoeff,
                                              slowAttackCoeff, slowReleaseCoeff),
                       SampleChain::Ceiling { limiterEnvelope, orvante::Pole (limiterAttackCoeff),
                                              orvante::Pole (limiterReleaseCoeff) },
                       transientSmoother, pushSmoother,
                       orvante::RideRamp (rideGain, newRideGain, numSamples));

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
    outputSlowState = orvante::Pole (levelCoeffSlow).step (outputSlowState, levelOut);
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
    return new OrvanteAudioProcessorEditor (*this);
}

bool OrvanteAudioProcessor::hasEditor() const
{
    return true;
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
    if (sizeInBytes <= 0)
        return;

    // The envelope's reader checks the text before the XML reader sees it: the framework's reader cannot be
    // trusted with a text that the plug-in did not write.
    const auto text = StateEnvelope::readText (data, static_cast<size_t> (sizeInBytes));

    if (!text)
        return;

    const auto xml = juce::parseXML (*text);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    removeTextElements (*xml);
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
