/*
 * Pins down what a processor shows its host, tests and saved states before any preparation:
 * default values, fixed answers, bus layout, and the two parameters with their ranges and texts.
 * Each test builds its own processor, so nothing carries over from one to the next. The parameter
 * checks go through the value tree by ID or through the host's ordered list, and convert between
 * decibels and the host's 0 to 1 scale with the parameter's own range.
 */
#include "engine/OrvanteAudioProcessor.h"
#include "helpers/BusLayouts.h"
#include "helpers/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
// Finds a parameter by its ID in the value tree. The reference belongs to the processor, so it is
// valid only as long as p lives.
juce::AudioProcessorParameter& parameter (OrvanteAudioProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    EXPECT_NE (param, nullptr) << id;
    return *param;
}
} // namespace

TEST (ProcessorIdentity, FreshInstanceHoldsItsDefaults)
{
    OrvanteAudioProcessor p;

    EXPECT_EQ (p.getName(), "ORVANTE");
    EXPECT_FLOAT_EQ (p.inputLevelSlowDb.load(), -60.0f);
    EXPECT_FLOAT_EQ (p.outputLevelSlowDb.load(), -60.0f);
    EXPECT_FLOAT_EQ (p.inputLevelDb.load(), -60.0f);
    EXPECT_EQ (p.zoneState.load(), static_cast<int> (ZoneState::inside));
    EXPECT_FALSE (p.signalPresent.load());
    EXPECT_FLOAT_EQ (p.targetDb.load(), -31.0f);
    EXPECT_FLOAT_EQ (p.referenceDb.load(), -31.0f);
    EXPECT_FLOAT_EQ (p.transientThresholdDb, 6.0f);
    EXPECT_FLOAT_EQ (p.upwardCompThresholdDb, -36.0f);
    // Both pointers are null because nothing has been prepared; after prepareToPlay they equal the
    // tree's raw value pointers.
    EXPECT_EQ (p.pushParameter, nullptr);
    EXPECT_EQ (p.zoneWidthParameter, nullptr);
    EXPECT_TRUE (p.announcements.empty());
    EXPECT_EQ (p.lastAnnouncementFetchMs, 0);

    // The gains already stand at unity before preparation, while the coefficients checked here are
    // still 0.
    const auto s = ProcessorTestAccess::snapshot (p);
    EXPECT_EQ (s.rideGain, 1.0f);
    EXPECT_EQ (s.limiterEnvelope, 1.0f);
    EXPECT_EQ (s.levelCoeffFast, 0.0f);
    EXPECT_EQ (s.fastAttackCoeff, 0.0f);
    EXPECT_EQ (s.transientCurrent, 1.0f);
    EXPECT_EQ (s.pushCurrent, 1.0f);
    EXPECT_EQ (s.currentSampleRate, 44100.0);
}

TEST (ProcessorIdentity, FixedAnswersToTheHost)
{
    OrvanteAudioProcessor p;

    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.013);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getNumPrograms(), 1);

    // Only program 0 exists, so -1, 1 and 7 are out of range on purpose. Selecting them must leave
    // the current program at 0, and a rename must leave the name empty.
    for (auto index : { -1, 0, 1, 7 })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 0) << index;
        EXPECT_EQ (p.getProgramName (index), juce::String()) << index;
        p.changeProgramName (index, "renamed");
        EXPECT_EQ (p.getProgramName (index), juce::String()) << index;
    }
}

TEST (ProcessorIdentity, BusesAreOneStereoInputAndOneStereoOutput)
{
    OrvanteAudioProcessor p;

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());

    buslayouts::expectOnlyStereoAccepted (p);
}

TEST (ProcessorIdentity, ParametersAreDeclaredInOrderWithTheirRanges)
{
    OrvanteAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 2);

    // Rows are matched to the processor's list by position, so a new or moved parameter needs its
    // row in the same place and the size check above changed. IDs are what saved states store:
    // "bigBracketWidth" must stay as it is even though the user sees "Zone Width".
    const struct
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
    } expected[] = { { "push", "Push", -6.0f, 12.0f, 4.0f },
                     { "bigBracketWidth", "Zone Width", 2.0f, 30.0f, 4.0f } };

    for (int i = 0; i < 2; ++i)
    {
        // The host's list holds base pointers; the decibel range is reachable only through the
        // float parameter type.
        auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected[i].id);
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_EQ (ranged->getName (100), expected[i].name);
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FLOAT_EQ (ranged->range.start, expected[i].minimum);
        EXPECT_FLOAT_EQ (ranged->range.end, expected[i].maximum);
        EXPECT_FLOAT_EQ (ranged->range.interval, 0.1f);
        EXPECT_FLOAT_EQ (ranged->range.skew, 1.0f);
        EXPECT_FALSE (ranged->range.symmetricSkew);
        EXPECT_FLOAT_EQ (ranged->get(), expected[i].defaultValue);
        // The default is reported on the 0 to 1 scale and has to be turned back into decibels:
        // push gives (4 + 6) / 18 = 0.556, which converts to 4 again. The cast to the base class
        // is needed because the float parameter keeps its override private.
        EXPECT_FLOAT_EQ (
            ranged->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (ranged)->getDefaultValue()),
            expected[i].defaultValue);
    }
}

TEST (ProcessorIdentity, ValueTextHasOneDecimalAndDecibels)
{
    OrvanteAudioProcessor p;

    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { "push", 4.0f, "4.0 dB" },
        { "push", -6.0f, "-6.0 dB" },
        { "push", 12.0f, "12.0 dB" },
        { "push", 3.0f, "3.0 dB" },
        { "push", 0.0f, "0.0 dB" },
        { "push", 2.5f, "2.5 dB" },
        { "bigBracketWidth", 2.0f, "2.0 dB" },
        { "bigBracketWidth", 30.0f, "30.0 dB" },
        { "bigBracketWidth", 4.0f, "4.0 dB" },
    };

    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        // getText expects the 0 to 1 value, not decibels: push at 2.5 dB is passed as 8.5 / 18 =
        // 0.472.
        const auto normalised = p.apvts.getParameterRange (c.id).convertTo0to1 (c.value);
        // Asking for at most 1 character gives the same full text as asking for 1024, so the
        // length limit is not applied.
        EXPECT_EQ (param.getText (normalised, 1), c.text) << c.id << " " << c.value;
        EXPECT_EQ (param.getText (normalised, 1024), c.text) << c.id << " " << c.value;
    }
}

TEST (ProcessorIdentity, NormalisedHalfPutsPushAtThreeDecibels)
{
    OrvanteAudioProcessor p;
    auto& push = parameter (p, "push");

    // The range is linear, so the middle of -6 to 12 is -6 + 0.5 x 18 = 3.
    push.setValueNotifyingHost (0.5f);
    EXPECT_NEAR (p.apvts.getRawParameterValue ("push")->load(), 3.0f, 1.0e-5f);
    EXPECT_EQ (push.getCurrentValueAsText(), "3.0 dB");

    // No text-to-value function of its own: the framework reads the leading number.
    EXPECT_NEAR (p.apvts.getParameterRange ("push").convertFrom0to1 (push.getValueForText ("7.3 dB")), 7.3f,
                 1.0e-4f);
}

TEST (ProcessorIdentity, SetReferenceDbStoresBothUnclamped)
{
    OrvanteAudioProcessor p;

    // -70 and 3 must come back exactly as given, in both the reference and the target.
    for (auto value : { -70.0f, -42.0f, 3.0f })
    {
        p.setReferenceDb (value);
        EXPECT_EQ (p.referenceDb.load(), value);
        EXPECT_EQ (p.targetDb.load(), value);
    }
}
