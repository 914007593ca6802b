#include "OrvanteAudioProcessor.h"

#include "GainRules.h"
#include "LevelMath.h"
#include "RampTarget.h"
#include "StateEnvelope.h"
#include "editor/OrvanteAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto productName = "ORVANTE";
constexpr double lookAheadMs = 5.0;

juce::String decibelText (float value, int /*maximumStringLength*/)
{
    return juce::String (value, 1, false) + " dB";
}

std::unique_ptr<juce::AudioParameterFloat>
makeDecibelParameter (const char* id, const char* name, float minimum, float maximum, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 0 }, name, juce::NormalisableRange<float> { minimum, maximum, 0.1f, 1.0f },
        defaultValue, juce::AudioParameterFloatAttributes().withStringFromValueFunction (decibelText));
}

constexpr auto transientThresholdId = "transientThresholdDb";
constexpr auto upwardCompThresholdId = "upwardCompThresholdDb";
constexpr auto referenceId = "referenceDb";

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

// One-pole follower step; a level that is not finite leaves the state as it was.
void follow (float& state, float level, float coefficient) noexcept
{
    if (std::isfinite (level))
        state = Pole (coefficient).step (state, level);
}

// The transient detector's two envelopes with their coefficients, for the length of a block.
struct Detector
{
    float fast, slow;
    Pole fastAttack, fastRelease, slowAttack, slowRelease;

    // Rising input takes the attack coefficient: as the attack is the shorter time, that step is the larger
    // of the two exactly when the input lies above the envelope, so the larger step is taken without a
    // branch that the signal would keep mispredicting. A value that is not finite is skipped, so one bad
    // sample cannot stall the envelopes.
    void follow (float input) noexcept
    {
        if (!std::isfinite (input))
            return;

        fast = std::max (fastAttack.step (fast, input), fastRelease.step (fast, input));
        slow = std::max (slowAttack.step (slow, input), slowRelease.step (slow, input));
    }
};

// The ceiling's gain envelope with its coefficients, for the length of a block.
struct Ceiling
{
    float envelope;
    Pole attack, release;

    // A falling gain takes the attack coefficient, the shorter time: that step is the smaller of the two
    // exactly when the gain lies below the envelope.
    float next (float peak) noexcept
    {
        const auto gain = orvante::ceilingGain (peak);
        envelope = std::min (attack.step (envelope, gain), release.step (envelope, gain));
        return envelope;
    }
};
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
    layout.add (makeDecibelParameter ("push", "Push", -6.0f, 12.0f, 4.0f));
    layout.add (makeDecibelParameter ("bigBracketWidth", "Zone Width", 2.0f, 30.0f, 4.0f));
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
    currentSampleRate = sampleRate;

    const auto lookAhead = static_cast<int> (sampleRate * lookAheadMs / 1000.0);
    limiterDelay.prepare ({ sampleRate, static_cast<juce::uint32> (maximumExpectedSamplesPerBlock), 2 });
    limiterDelay.setMaximumDelayInSamples (lookAhead + 1);
    limiterDelay.setDelay (static_cast<float> (lookAhead));
    limiterDelay.reset();

    fastAttackCoeff = orvante::sampleRateCoefficient (sampleRate, 0.001);
    fastReleaseCoeff = orvante::sampleRateCoefficient (sampleRate, 0.02);
    slowAttackCoeff = orvante::sampleRateCoefficient (sampleRate, 0.025);
    slowReleaseCoeff = orvante::sampleRateCoefficient (sampleRate, 0.15);

    // Counted in maximum-size blocks; the 30 ms follower never gets less than one block.
    const auto blocksPerSecond =
        static_cast<float> (sampleRate) / static_cast<float> (maximumExpectedSamplesPerBlock);
    levelCoeffFast = orvante::onePoleCoefficient (std::max (blocksPerSecond * 0.03f, 1.0f));
    levelCoeffSlow = orvante::onePoleCoefficient (blocksPerSecond * 0.3f);

    inputLevelState = 0.0f;
    inputSlowState = 0.0f;
    outputSlowState = 0.0f;
    fastEnvelope = 0.0f;
    slowEnvelope = 0.0f;
    rideGain = 1.0f;

    transientSmoother.reset (sampleRate, 0.015);
    transientSmoother.setCurrentAndTargetValue (1.0f);
    pushSmoother.reset (sampleRate, 0.02);
    pushSmoother.setCurrentAndTargetValue (1.0f);

    limiterAttackCoeff = orvante::sampleRateCoefficient (sampleRate, 0.0005);
    limiterReleaseCoeff = orvante::sampleRateCoefficient (sampleRate, 0.05);
    limiterEnvelope = 1.0f;

    pushParameter = apvts.getRawParameterValue ("push");
    zoneWidthParameter = apvts.getRawParameterValue ("bigBracketWidth");

    setLatencySamples (lookAhead);
}

void OrvanteAudioProcessor::releaseResources() {}

void OrvanteAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());

    if (numInputs == 0)
        return;

    const auto numSamples = buffer.getNumSamples();

    for (auto channel = numInputs; channel < std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
         ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numSamples == 0)
        return;

    const auto push = pushParameter != nullptr ? pushParameter->load() : 0.0f;
    const auto zoneWidth = zoneWidthParameter != nullptr ? zoneWidthParameter->load() : 4.0f;
    orvante::setRampTarget (pushSmoother, orvante::dbToGain (push));

    const auto blockRate = static_cast<float> (currentSampleRate) / static_cast<float> (numSamples);
    rideAttackCoeff = orvante::onePoleCoefficient (orvante::rideTimeSeconds (zoneWidth) * blockRate);

    // With one input channel, channel 0 stands for both sides.
    const auto oneChannel = numInputs == 1;
    auto* left = buffer.getWritePointer (0);
    auto* right = oneChannel ? left : buffer.getWritePointer (1);

    const auto level = measureInputLevel (left, right, numSamples);
    const auto inputDb = updateInputFollowers (level);

    const auto target = targetDb.load();
    referenceDb.store (target);

    const auto zone = orvante::decideZone (inputDb, target, zoneWidth);
    zoneState.store (static_cast<int> (zone.state));

    // The same coefficient serves rising and falling gain.
    applyRideRamp (left, right, numSamples,
                   (1.0f - rideAttackCoeff) * zone.gain + rideAttackCoeff * rideGain);

    updateOutputFollower (oneChannel ? processChain<true> (left, right, numSamples)
                                     : processChain<false> (left, right, numSamples),
                          numSamples);

    signalPresent.store (inputDb > -50.0f, std::memory_order_relaxed);
}

float OrvanteAudioProcessor::measureInputLevel (const float* left, const float* right,
                                                int numSamples) const noexcept
{
    auto sumLeft = 0.0f;
    auto sumRight = 0.0f;

    for (auto k = 0; k < numSamples; ++k)
    {
        sumLeft += left[k] * left[k];
        sumRight += right[k] * right[k];
    }

    const auto n = static_cast<float> (numSamples);
    return std::max (std::sqrt (sumLeft / n), std::sqrt (sumRight / n));
}

float OrvanteAudioProcessor::updateInputFollowers (float level) noexcept
{
    follow (inputLevelState, level, levelCoeffFast);
    follow (inputSlowState, level, levelCoeffSlow);

    const auto inputDb = orvante::levelToDb (inputLevelState);
    inputLevelDb.store (inputDb);
    inputLevelSlowDb.store (orvante::levelToDb (inputSlowState));
    return inputDb;
}

void OrvanteAudioProcessor::applyRideRamp (float* left, float* right, int numSamples,
                                           float newRideGain) noexcept
{
    const auto step = (newRideGain - rideGain) / static_cast<float> (numSamples);
    auto gain = rideGain;

    for (auto k = 0; k < numSamples; ++k)
    {
        left[k] *= gain;

        if (right != left)
            right[k] *= gain;

        gain += step;
    }

    rideGain = newRideGain;
}

template <bool oneChannel>
OrvanteAudioProcessor::ChainSums OrvanteAudioProcessor::processChain (float* left, float* right,
                                                                      int numSamples) noexcept
{
    // The state runs in locals for the block: as far as the compiler knows, the sample pointers could alias
    // the members, which would send every step of every recursion through memory.
    Detector detector { fastEnvelope,           slowEnvelope,
                        Pole (fastAttackCoeff), Pole (fastReleaseCoeff),
                        Pole (slowAttackCoeff), Pole (slowReleaseCoeff) };
    Ceiling ceiling { limiterEnvelope, Pole (limiterAttackCoeff), Pole (limiterReleaseCoeff) };
    auto transient = transientSmoother;
    auto push = pushSmoother;
    ChainSums sums;

    for (auto k = 0; k < numSamples; ++k)
    {
        // With one input channel both pointers name channel 0.
        auto l = left[k];
        auto r = right[k];

        detector.follow ((std::abs (l) + std::abs (r)) * 0.5f);
        const auto transientGain =
            orvante::nextRampValue (transient, orvante::transientTargetGain (detector.fast, detector.slow));
        l *= transientGain;
        r *= transientGain;
        sums.left += l * l;
        sums.right += r * r;

        const auto pushGain = push.getNextValue();
        l *= pushGain;
        r *= pushGain;

        // The envelope is driven by the frame entering the line and applied to the one leaving it.
        limiterDelay.pushSample (0, l);
        limiterDelay.pushSample (1, r);
        const auto envelope = ceiling.next (std::max (std::abs (l), std::abs (r)));
        left[k] = limiterDelay.popSample (0) * envelope;
        const auto delayedRight = limiterDelay.popSample (1) * envelope;

        if constexpr (!oneChannel)
            right[k] = delayedRight;
    }

    fastEnvelope = detector.fast;
    slowEnvelope = detector.slow;
    transientSmoother = transient;
    pushSmoother = push;
    limiterEnvelope = ceiling.envelope;
    return sums;
}

void OrvanteAudioProcessor::updateOutputFollower (ChainSums sums, int numSamples) noexcept
{
    const auto n = static_cast<float> (numSamples);
    follow (outputSlowState, std::max (std::sqrt (sums.left / n), std::sqrt (sums.right / n)),
            levelCoeffSlow);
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
