/*
 * Checks how the processor's state is written to a binary blob and read back. Hand-made blobs go
 * through the same restore path as real ones; accepted states are judged by the values they leave,
 * and refused ones by a save that must equal the one taken before. The tests also cover content
 * the processor does not know and a restore while another thread is processing. A save brings the
 * value tree up to date with the parameters, so where a test saves before it restores, that save
 * is part of the setup.
 */
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"
#include "helpers/StateBlobs.h"
#include "helpers/TestSignals.h"
#include "helpers/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Compared as a whole, so the attribute order, the single space after the declaration and the
// "4.0" number format are all part of the expectation. The PARAM elements stand in the order of
// their IDs, not in the order the host sees the parameters.
const juce::String freshText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS transientThresholdDb=\"6.0\" "
    "upwardCompThresholdDb=\"-36.0\" referenceDb=\"-31.0\"><PARAM id=\"bigBracketWidth\" value=\"4.0\"/>"
    "<PARAM id=\"push\" value=\"4.0\"/></PARAMETERS>";

juce::MemoryBlock save (OrvanteAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void restore (OrvanteAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

// Gives the value in decibels, not on the host's 0 to 1 scale. The ID must be that of a declared
// parameter, as the pointer is used directly.
float rawValue (OrvanteAudioProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Puts the XML declaration before the element and wraps the text as a binary blob, so that a test
// writes only the part it is about.
juce::MemoryBlock blobFor (const juce::String& rootElement)
{
    return stateblobs::envelope (stateblobs::withDeclaration (rootElement));
}
} // namespace

TEST (SavedState, FreshInstanceSavesTheDefaultTextExactly)
{
    OrvanteAudioProcessor p;
    const auto blob = save (p);
    const auto length = static_cast<size_t> (freshText.getNumBytesAsUTF8());

    // Four bytes of magic and four of length, then the text and a closing zero byte. The length
    // field counts the text alone, without that zero.
    ASSERT_EQ (blob.getSize(), 8 + length + 1);
    EXPECT_EQ (std::memcmp (blob.getData(), "VC2!", 4), 0);
    EXPECT_EQ (stateblobs::lengthField (blob), length);
    EXPECT_EQ (stateblobs::text (blob), freshText);
    EXPECT_EQ (static_cast<const char*> (blob.getData())[blob.getSize() - 1], 0);

    // Saving leaves the live tree without the three values.
    EXPECT_FALSE (p.apvts.state.hasProperty ("referenceDb"));
    EXPECT_FALSE (p.apvts.state.hasProperty ("transientThresholdDb"));
}

TEST (SavedState, RoundTripGivesTheSameBytes)
{
    OrvanteAudioProcessor original;
    setParameter (original.apvts, orvante::parameters::push.id, 7.3f);
    setParameter (original.apvts, orvante::parameters::zoneWidth.id, 12.0f);
    // -30.1 has no exact float. The saved text carries enough digits of the nearest one,
    // -30.10000038146973, for the restored value to compare equal without a tolerance.
    original.setReferenceDb (-30.1f);
    const auto first = save (original);
    EXPECT_TRUE (stateblobs::text (first).contains ("referenceDb=\"-30.10000038146973\""))
        << stateblobs::text (first);

    OrvanteAudioProcessor copy;
    restore (copy, first);
    EXPECT_EQ (copy.referenceDb.load(), -30.1f);
    EXPECT_EQ (copy.targetDb.load(), -30.1f);
    // The parameters get a tolerance because their values pass through the 0 to 1 scale and back.
    EXPECT_NEAR (rawValue (copy, orvante::parameters::push.id), 7.3f, 1.0e-5f);
    EXPECT_NEAR (rawValue (copy, orvante::parameters::zoneWidth.id), 12.0f, 1.0e-5f);

    const auto second = save (copy);
    // Equal bytes mean that repeated saving and loading does not let the values drift.
    EXPECT_EQ (second, first) << stateblobs::text (first) << "\n" << stateblobs::text (second);
}

TEST (SavedState, TargetSetByTheWheelIsSavedAndRestored)
{
    OrvanteAudioProcessor p;
    p.setReferenceDb (-42.0f);
    const auto blob = save (p);
    EXPECT_TRUE (stateblobs::text (blob).contains ("referenceDb=\"-42.0\""));

    OrvanteAudioProcessor fresh;
    restore (fresh, blob);
    EXPECT_EQ (fresh.referenceDb.load(), -42.0f);
    EXPECT_EQ (fresh.targetDb.load(), -42.0f);
}

namespace
{
// The field order matters, as the cases fill it by position: { -31, 6, -36, 2, 30 } means push 2
// and width 30, although the blobs name the width first.
struct Restored
{
    float target, transientThreshold, upwardThreshold, push, width;
};

// One blob and what must come of it. For a refused blob the expected values stay empty and are not
// looked at; the processor must then be as it was.
struct RestoreCase
{
    const char* name;
    juce::MemoryBlock blob;
    bool accepted;
    Restored expected;          // used when accepted
    const char* savedAfterward; // text the next save must contain, or nullptr
};

// Every restore starts from an instance whose values all differ from the defaults.
constexpr Restored before { -45.0f, 6.0f, -36.0f, 7.0f, 9.0f };

// Both are 4, unlike the 7 and 9 each case starts from, so it shows whether the parameters were
// really restored.
const juce::String params = "<PARAM id=\"bigBracketWidth\" value=\"4.0\"/><PARAM id=\"push\" value=\"4.0\"/>";

// Builds a blob around one root element: referenceDb="-42" becomes a PARAMETERS element with that
// attribute and the two usual children. The pieces are joined without escaping, so they must
// already be valid XML. Empty attributes are fine and give a root without values.
juce::MemoryBlock withRoot (const juce::String& attributes, const juce::String& children = params,
                            const juce::String& tag = "PARAMETERS")
{
    return blobFor ("<" + tag + " " + attributes + ">" + children + "</" + tag + ">");
}

std::vector<RestoreCase> restoreCases()
{
    // None of its three values is a default or a starting value, so a blob made from it that
    // should be refused but is applied would show.
    const auto good = stateblobs::withDeclaration (
        "<PARAMETERS transientThresholdDb=\"8.0\" upwardCompThresholdDb=\"-30.0\" referenceDb=\"-20.0\">" +
        params + "</PARAMETERS>");
    // Bytes rather than characters, because that is the unit of the length field.
    const auto goodLength = static_cast<std::uint32_t> (good.getNumBytesAsUTF8());

    // Leaves only the header: its length field announces text that is no longer there.
    auto truncated = stateblobs::envelope (good);
    truncated.setSize (8);

    // Changes the fourth byte of the magic and nothing else, so the magic alone must cause the
    // refusal.
    auto wrongMagic = stateblobs::envelope (good);
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    // A missing target falls back to -31, and so does one that is not a finite float: 1e39 is a
    // valid double but lies beyond the float maximum of about 3.4e38. Text without a number reads
    // as 0 instead. Targets and thresholds are not clamped, but parameters are: width 99 becomes
    // 30 and push 2.04 snaps to 2.0 in steps of 0.1. A PARAM without a usable value returns to 4,
    // while one that is absent keeps its 7 or 9. The length 0xFFFFFFF0 is -16 when read as signed.
    return {
        { "target -42",
          withRoot ("referenceDb=\"-42\""),
          true,
          { -42.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "target -75 is not clamped",
          withRoot ("referenceDb=\"-75\""),
          true,
          { -75.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "target text abc reads 0",
          withRoot ("referenceDb=\"abc\""),
          true,
          { 0.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "target nan is absent",
          withRoot ("referenceDb=\"nan\""),
          true,
          { -31.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "target inf is absent",
          withRoot ("referenceDb=\"inf\""),
          true,
          { -31.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "target beyond float range is absent",
          withRoot ("referenceDb=\"1e39\""),
          true,
          { -31.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "missing values take their defaults",
          withRoot (""),
          true,
          { -31.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "threshold 40 is stored as given",
          withRoot ("transientThresholdDb=\"40\" referenceDb=\"-31\""),
          true,
          { -31.0f, 40.0f, -36.0f, 4.0f, 4.0f },
          "transientThresholdDb=\"40.0\"" },
        { "all three values",
          stateblobs::envelope (good),
          true,
          { -20.0f, 8.0f, -30.0f, 4.0f, 4.0f },
          nullptr },
        { "root tag compared without case",
          withRoot ("referenceDb=\"-25\"", params, "Parameters"),
          true,
          { -25.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          "<Parameters " },
        { "other root tag", withRoot ("referenceDb=\"-25\"", params, "STATE"), false, {}, nullptr },
        { "no PARAM children keeps the parameters",
          withRoot ("referenceDb=\"-22\"", ""),
          true,
          { -22.0f, 6.0f, -36.0f, 7.0f, 9.0f },
          "<PARAM id=\"bigBracketWidth\" value=\"9.0\"/><PARAM id=\"push\" value=\"7.0\"/></PARAMETERS>" },
        { "PARAM without value returns to the default",
          withRoot ("referenceDb=\"-22\"", "<PARAM id=\"bigBracketWidth\"/><PARAM id=\"push\"/>"),
          true,
          { -22.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "PARAM value that is not finite returns to the default",
          withRoot ("referenceDb=\"-22\"",
                    "<PARAM id=\"bigBracketWidth\" value=\"inf\"/><PARAM id=\"push\" value=\"nan\"/>"),
          true,
          { -22.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          nullptr },
        { "PARAM values are brought into range and step",
          withRoot ("", "<PARAM id=\"bigBracketWidth\" value=\"99\"/><PARAM id=\"push\" value=\"2.04\"/>"),
          true,
          { -31.0f, 6.0f, -36.0f, 2.0f, 30.0f },
          nullptr },
        { "text, CDATA and comments inside are dropped",
          withRoot ("referenceDb=\"-22\"", params + "some text<!-- a note --><![CDATA[raw]]>"),
          true,
          { -22.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          "<PARAM id=\"push\" value=\"4.0\"/></PARAMETERS>" },
        { "unknown attributes and children survive",
          withRoot ("vendorNote=\"keep me\" referenceDb=\"-22\"",
                    "<PARAM id=\"legacyGain\" value=\"3.0\"/>" + params + "<EXTRA mode=\"2\"/>"),
          true,
          { -22.0f, 6.0f, -36.0f, 4.0f, 4.0f },
          "<PARAM id=\"legacyGain\" value=\"3.0\"/>" },
        // A state cut short has lost its end: it is refused rather than restored from a part.
        { "length field beyond the data",
          stateblobs::envelopeWithLength (good, goodLength + 1000),
          false,
          {},
          nullptr },
        { "length field 0", stateblobs::envelopeWithLength (good, 0), false, {}, nullptr },
        { "negative length field", stateblobs::envelopeWithLength (good, 0xFFFFFFF0u), false, {}, nullptr },
        { "8 bytes only", truncated, false, {}, nullptr },
        { "wrong magic", wrongMagic, false, {}, nullptr },
        { "text that is not XML", stateblobs::envelope ("referenceDb=-20 push=4"), false, {}, nullptr },
        { "empty text", stateblobs::envelope (""), false, {}, nullptr },
    };
}
} // namespace

TEST (SavedState, RestoresOrRefusesHandMadeBlobs)
{
    for (const auto& c : restoreCases())
    {
        // Adds the case's name to any failure below, which would otherwise give only the line
        // shared by all cases.
        SCOPED_TRACE (c.name);
        OrvanteAudioProcessor p;
        setParameter (p.apvts, orvante::parameters::push.id, before.push);
        setParameter (p.apvts, orvante::parameters::zoneWidth.id, before.width);
        p.setReferenceDb (before.target);
        // Taken after the starting values are set, as the measure for refused blobs. It also
        // writes 7 and 9 into the tree before the restore.
        const auto savedBefore = save (p);

        restore (p, c.blob);

        if (!c.accepted)
        {
            // Comparing the whole blob covers the thresholds, both parameters and the rest of the
            // tree in one check.
            EXPECT_EQ (save (p), savedBefore);
            EXPECT_EQ (p.targetDb.load(), before.target);
            continue;
        }

        EXPECT_EQ (p.targetDb.load(), c.expected.target);
        EXPECT_EQ (p.referenceDb.load(), c.expected.target);
        EXPECT_EQ (p.transientThresholdDb, c.expected.transientThreshold);
        EXPECT_EQ (p.upwardCompThresholdDb, c.expected.upwardThreshold);
        EXPECT_NEAR (rawValue (p, orvante::parameters::push.id), c.expected.push, 1.0e-5f);
        EXPECT_NEAR (rawValue (p, orvante::parameters::zoneWidth.id), c.expected.width, 1.0e-5f);

        if (c.savedAfterward != nullptr)
        {
            EXPECT_TRUE (stateblobs::text (save (p)).contains (c.savedAfterward))
                << stateblobs::text (save (p));
        }
    }
}

TEST (SavedState, UnknownContentIsSavedAgainAndRestoresTheSame)
{
    OrvanteAudioProcessor p;
    restore (p, withRoot ("vendorNote=\"keep me\" referenceDb=\"-22\"",
                          "<PARAM id=\"legacyGain\" value=\"3.0\"/>" + params + "<EXTRA mode=\"2\"/>"));
    const auto text = stateblobs::text (save (p));

    EXPECT_TRUE (text.contains ("vendorNote=\"keep me\"")) << text;
    EXPECT_TRUE (text.contains ("<EXTRA mode=\"2\"/>")) << text;

    // A second processor must save the same text again, which shows that unknown content survives
    // more than one generation.
    OrvanteAudioProcessor second;
    restore (second, save (p));
    EXPECT_EQ (stateblobs::text (save (second)), text);
}

TEST (SavedState, ParameterMissingFromARestoredStateKeepsItsValueThroughTheNextSave)
{
    OrvanteAudioProcessor p;
    setParameter (p.apvts, orvante::parameters::push.id, 7.0f);
    setParameter (p.apvts, orvante::parameters::zoneWidth.id, 9.0f);
    save (p); // the tree has caught up with the values, as it does shortly after any change

    restore (p, withRoot ("referenceDb=\"-22\"", ""));
    // Stops here on failure, since the reload below has meaning only if the value outlived the
    // restore.
    ASSERT_EQ (rawValue (p, orvante::parameters::push.id), 7.0f);

    // A new instance starts with both parameters at 4, so 7 and 9 can come only from the saved
    // blob.
    OrvanteAudioProcessor reloaded;
    restore (reloaded, save (p));
    EXPECT_EQ (rawValue (reloaded, orvante::parameters::push.id), 7.0f);
    EXPECT_EQ (rawValue (reloaded, orvante::parameters::zoneWidth.id), 9.0f);
}

TEST (SavedState, NullDataChangesNothing)
{
    OrvanteAudioProcessor p;
    const auto before = save (p);
    // The size claims 100 bytes, so the null pointer itself has to be noticed.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (save (p), before);
}

TEST (SavedState, RestoreDuringProcessingReachesTheEngineAtItsNextBlock)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Stands in for the host's audio thread and processes without pause while the main thread
    // restores.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;

            while (running.load())
            {
                // The input is written anew each time because processBlock puts its output into
                // the same buffer.
                for (int k = 0; k < 256; ++k)
                    block.setSample (0, k, 0.1f * std::sin (0.01f * static_cast<float> (k)));

                block.copyFrom (1, 0, block, 0, 0, 256);
                p.processBlock (block, midi);
                // Counted after processBlock returns, so the number stands for finished blocks.
                blocks.fetch_add (1);
            }
        });

    for (const auto target : { -42.0f, -18.5f, -55.0f })
    {
        restore (p, withRoot ("referenceDb=\"" + juce::String (target) + "\""));

        // Wait for a block that began after the restore returned.
        const auto seen = blocks.load();

        // Two more blocks are needed, not one. The block under way when the count was read may
        // have begun before the restore returned, and its end gives seen + 1; the one that ends at
        // seen + 2 certainly began later.
        if (!waiting::until ([&] { return blocks.load() >= seen + 2; }))
        {
            ADD_FAILURE() << "the audio thread processed no block after the restore";
            // Leaves the loop but not the test: destroying a thread that has not been joined would
            // end the program.
            break;
        }

        // Exact comparison is possible because all three targets, -18.5 included, are exact both
        // as floats and as text.
        EXPECT_EQ (p.targetDb.load(), target);
        EXPECT_EQ (p.referenceDb.load(), target);
    }

    // The flag must fall before the join, or the thread would never finish. The join in turn must
    // come before the processor is destroyed, as the thread is still using it.
    running = false;
    audio.join();
}
