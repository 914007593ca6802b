/*
 * Runs the command-line tool as a separate process and judges it by its exit code, its text and
 * the files it leaves. The audio tests pass a synthetic signal through render(), which writes
 * in.wav, runs the tool and reads the result back, then compare levels, peak positions or whole
 * files with values worked out by hand. The refusal tests feed tables of BadInput to
 * expectRefused(). The snapshot tests count bright pixels in fixed areas of the picture. Tests
 * that change the environment put it back before they check anything, because the tool inherits it
 * from this process.
 */
#include "HostToolRun.h"
#include "helpers/FolderTest.h"
#include "helpers/StateBlobs.h"
#include "helpers/TestSignals.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

using namespace hosttool;

namespace
{
// RMS in dB over the last numSamples of a channel.
float tailRmsDb (const juce::AudioBuffer<float>& buffer, int channel, int numSamples)
{
    // The buffer must hold at least numSamples. Taking only the tail leaves out the time in which
    // the gain is still moving. Digital silence reads as -200 dB instead of minus infinity, so
    // differences stay finite.
    const auto start = buffer.getNumSamples() - numSamples;
    return juce::Decibels::gainToDecibels (buffer.getRMSLevel (channel, start, numSamples), -200.0f);
}

juce::AudioBuffer<float> sineAtRmsDb (float rmsDb, double sampleRate, double seconds)
{
    // A sine's peak is sqrt(2) times its RMS: -20 dB RMS is a gain of 0.1 and a peak of about
    // 0.141. At 44100 Hz, 441 Hz has a period of 100 samples, so a tail of 22050 samples covers a
    // whole number of half periods and its RMS does not depend on the phase.
    return testsignals::sine (1, static_cast<int> (sampleRate * seconds), sampleRate, 441.0,
                              juce::Decibels::decibelsToGain (rmsDb) * juce::MathConstants<float>::sqrt2);
}

// Exit code for a command line that is wrong in itself: an unknown command or option, a missing
// value, a number out of range.
constexpr int usage = 2;
// Exit code for a well-formed command line whose files or plug-in cannot be used.
constexpr int failure = 1;

// A command line the tool must refuse, with the words its one line of error holds and its exit code.
struct BadInput
{
    // What follows the program name; an empty array runs the tool with no command.
    juce::StringArray arguments;
    // A part of the expected line, not the whole of it.
    const char* message;
    int exitCode;
};

// Shares the temporary folder of FolderTest. The helpers give files fixed names in it, so a later
// call in the same test replaces what an earlier one wrote.
class HostTool : public FolderTest
{
protected:
    juce::String path (const char* name) const { return file (name).getFullPathName(); }

    // The tool refuses with one line that names itself and the fault, and writes no output.
    void expectRefused (const BadInput& c, const juce::File& output)
    {
        // The refusal is expected on stderr, so that is the stream captured here.
        const auto run = runTool (c.arguments, true);
        // Trimming takes off the closing line break, so a '\n' found below means that there was a
        // second line.
        const auto message = run.text.trim();
        SCOPED_TRACE (c.arguments.joinIntoString (" "));

        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (message.startsWith ("orvante-host: ")) << message;
        EXPECT_TRUE (message.contains (c.message)) << message;
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        // This only has meaning if nothing created the output before the run. Cases that share one
        // output name also fail after a case that wrote it.
        EXPECT_FALSE (output.exists());
    }

    // Renders a signal and reads the result back; extra arguments go after IN and OUT.
    std::optional<wavfiles::Contents> render (const juce::AudioBuffer<float>& input, double sampleRate,
                                              const juce::StringArray& options,
                                              const juce::String& outName = "out.wav")
    {
        // Each call overwrites in.wav. A test that compares two output files must give them
        // different names.
        const auto in = file ("in.wav");
        wavfiles::write (in, input, sampleRate);

        juce::StringArray arguments { "render", in.getFullPathName(), file (outName).getFullPathName() };
        arguments.addArray (options);
        const auto run = runTool (arguments);
        lastSummary = run.text;

        // Without this check a failed run could go on to read the output of an earlier render
        // under the same name. ADD_FAILURE is used because the ASSERT macros return void and
        // cannot stand in a function that returns a value.
        if (run.exitCode != 0)
        {
            ADD_FAILURE() << "render " << options.joinIntoString (" ") << " exited with " << run.exitCode;
            return std::nullopt;
        }

        return wavfiles::read (file (outName));
    }

    // The stdout of the latest render(), stored before the exit code is looked at.
    juce::String lastSummary;
};
} // namespace

TEST_F (HostTool, LatencyIsRemovedUnlessKept)
{
    // The look-ahead is 5 ms: the reported latency that the render removes.
    const struct
    {
        double sampleRate;
        int blockSize;
        int channels;
        int latency;
    } cases[] = { { 44100.0, 512, 1, 220 }, { 48000.0, 100, 2, 240 }, { 44100.0, 64, 2, 220 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << c.sampleRate << " Hz, block " << c.blockSize << ", " << c.channels << " channel(s)");
        constexpr int length = 6000;
        // One position per channel, far enough apart to show swapped or mixed channels.
        constexpr int impulseAt[] = { 1000, 2100 };

        juce::AudioBuffer<float> input (c.channels, length);
        // A new AudioBuffer holds whatever was in memory, so it has to be cleared before the
        // impulses go in.
        input.clear();

        for (int channel = 0; channel < c.channels; ++channel)
            input.setSample (channel, impulseAt[channel], 0.5f);

        const auto block = juce::String (c.blockSize);
        const auto aligned = render (input, c.sampleRate, { "--block", block });
        const auto raw =
            render (input, c.sampleRate, { "--block", block, "--keep-latency", "--float" }, "raw.wav");
        ASSERT_TRUE (aligned.has_value() && raw.has_value());

        // The output is stereo even for a mono input. This must stop the test, since the loop
        // below reads both channels.
        ASSERT_EQ (aligned->buffer.getNumChannels(), 2);
        EXPECT_EQ (aligned->buffer.getNumSamples(), length);
        EXPECT_EQ (aligned->sampleRate, c.sampleRate);
        EXPECT_EQ (aligned->bitsPerSample, 24);
        EXPECT_FALSE (aligned->floatingPoint);
        // The raw render keeps the delay and the full end of the signal: 6000 + 220 = 6220 samples
        // at 44100 Hz, where the aligned one has 6000.
        EXPECT_EQ (raw->buffer.getNumSamples(), length + c.latency);
        EXPECT_EQ (raw->bitsPerSample, 32);
        EXPECT_TRUE (raw->floatingPoint);

        for (int channel = 0; channel < 2; ++channel)
        {
            // A mono file feeds both channels.
            const auto expected = impulseAt[c.channels == 1 ? 0 : channel];
            // For stereo at 48000 Hz, channel 1 peaks at 2100 in the aligned file and at 2100 +
            // 240 = 2340 in the raw one.
            EXPECT_EQ (testsignals::indexOfPeak (aligned->buffer, channel), expected)
                << "channel " << channel;
            EXPECT_EQ (testsignals::indexOfPeak (raw->buffer, channel), expected + c.latency)
                << "channel " << channel;
            // A peak position alone would also be found in a nearly silent output, so the 0.5
            // impulse must keep more than half its height.
            EXPECT_GT (std::abs (aligned->buffer.getSample (channel, expected)), 0.25f);
        }
    }
}

TEST_F (HostTool, PushIsAGainAfterTheRide)
{
    // A tone at the target level sits inside the zone, so only Push changes it.
    const auto input = sineAtRmsDb (-31.0f, 44100.0, 1.0);
    // Measuring against a render with Push 0 cancels whatever else the plug-in does to the level,
    // so the difference is Push alone.
    const auto reference = render (input, 44100.0, { "--push", "0", "--float" });
    ASSERT_TRUE (reference.has_value());

    // Both ends of the accepted range and a fractional value between them.
    for (const auto pushDb : { -6.0f, 3.5f, 12.0f })
    {
        const auto pushed = render (input, 44100.0, { "--push", juce::String (pushDb), "--float" });
        ASSERT_TRUE (pushed.has_value());
        EXPECT_NEAR (tailRmsDb (pushed->buffer, 0, 22050) - tailRmsDb (reference->buffer, 0, 22050), pushDb,
                     0.05)
            << "push " << pushDb;
    }
}

// Worked for width 4: lo = -31 - 2 = -33, the distance is 7 dB and the fade sqrt(1 - 7 / 25) =
// 0.849, so the lift is 5.94 dB and the tone ends at -34.06. For width 10, lo = -36 and the lift
// is 4 * 0.905 = 3.62 dB. For width 30, lo = -46 lies below the tone, which stays at -40.
TEST_F (HostTool, ZoneWidthSetsHowFarAQuietToneIsLifted)
{
    // Target -31 dB; a steady -40 dB tone, Push 0. The lift is the distance to the lower edge lo,
    // faded by sqrt(1 - (lo - I) / (lo + 58)); a zone that reaches the tone leaves it alone.
    const struct
    {
        const char* width;
        float expectedDb;
    } cases[] = { { "4", -34.06f }, { "10", -36.38f }, { "30", -40.0f } };

    // Two seconds, of which only the last half second is measured, give the slow gain time to
    // settle.
    const auto input = sineAtRmsDb (-40.0f, 44100.0, 2.0);

    for (const auto& c : cases)
    {
        const auto output = render (input, 44100.0, { "--zone-width", c.width, "--push", "0", "--float" });
        ASSERT_TRUE (output.has_value());
        EXPECT_NEAR (tailRmsDb (output->buffer, 0, 22050), c.expectedDb, 0.2) << "width " << c.width;
    }
}

// Target -20 with width 4 makes a zone from -22 to -18. A tone at -10 comes down to -18; one at
// -26 is 4 dB short and rises by 4 * 0.943 = 3.77 dB to -22.23. With the default target of -31 the
// upper edge is -29.
TEST_F (HostTool, TargetMovesTheZoneThroughTheSavedState)
{
    // Zone width 4, Push 0: a loud tone comes down to the upper edge, a quieter one up toward the lower
    // edge (boost faded by sqrt(1 - 4 / 36) at target -20).
    const struct
    {
        float inputDb;
        // Null leaves --target off the command line, which tests the default.
        const char* target;
        float expectedDb;
    } cases[] = { { -10.0f, "-20", -18.0f }, { -26.0f, "-20", -22.23f }, { -10.0f, nullptr, -29.0f } };

    for (const auto& c : cases)
    {
        juce::StringArray options { "--push", "0", "--float" };

        if (c.target != nullptr)
            options.addArray ({ "--target", c.target });

        const auto output = render (sineAtRmsDb (c.inputDb, 44100.0, 2.0), 44100.0, options);
        ASSERT_TRUE (output.has_value());
        EXPECT_NEAR (tailRmsDb (output->buffer, 0, 22050), c.expectedDb, 0.2)
            << c.inputDb << " dB, target " << (c.target != nullptr ? c.target : "default");
    }

    // This reads the summary of the last case in the table, so the case without a target has to
    // stay last.
    EXPECT_TRUE (lastSummary.contains ("target -31.0 dB")) << lastSummary;
    // Only the summary matters here: with Push 0 the zone at the output is the zone itself, -20
    // plus and minus 2 dB.
    render (sineAtRmsDb (-10.0f, 44100.0, 2.0), 44100.0, { "--target", "-20", "--push", "0" });
    EXPECT_TRUE (lastSummary.contains ("at the output: -22.0 to -18.0 dB")) << lastSummary;
}

TEST_F (HostTool, SavedStateRendersLikeTheOptionsThatMadeIt)
{
    // The tone steps from about -37 dB to about -11 dB RMS. With target -24 and width 12 the zone
    // runs from -30 to -18, so the render has to lift the first part and lower the second, and a
    // wrong setting would show in either.
    const auto input = testsignals::make (1, 44100,
                                          [] (int k)
                                          {
                                              const auto level = k < 20000 ? 0.02f : 0.4f;
                                              return level * std::sin (0.0627f * static_cast<float> (k));
                                          });
    const auto state = file ("state.bin");

    // This has to run first, as it writes the state file that the next render loads.
    const auto fromOptions = render (
        input, 44100.0,
        { "--push", "7", "--zone-width", "12", "--target", "-24", "--save-state", state.getFullPathName() },
        "options.wav");
    // No other option is given, so the settings can come only from the state.
    const auto fromState = render (input, 44100.0, { "--state", state.getFullPathName() }, "state.wav");
    const auto defaults = render (input, 44100.0, {}, "defaults.wav");
    ASSERT_TRUE (fromOptions.has_value() && fromState.has_value() && defaults.has_value());

    juce::MemoryBlock blob;
    ASSERT_TRUE (state.loadFileAsData (blob));
    const auto xml = juce::parseXML (stateblobs::text (blob));
    ASSERT_NE (xml, nullptr);
    // The target is kept as an attribute of the state's root element, with one decimal.
    EXPECT_EQ (xml->getStringAttribute ("referenceDb"), "-24.0");

    EXPECT_TRUE (file ("options.wav").hasIdenticalContentTo (file ("state.wav")));
    // Guards the line above: if the tool ignored both the options and the state, all three files
    // would be equal.
    EXPECT_FALSE (file ("options.wav").hasIdenticalContentTo (file ("defaults.wav")));
}

// The folder gets six visible entries before the runs: in.wav, text.wav, empty.wav, folder,
// Fake.vst3 and link.wav. The count at the end relies on that number, so a new fixture here
// changes it.
TEST_F (HostTool, BadInputGivesOneLineAndNoOutput)
{
    const auto in = file ("in.wav");
    wavfiles::write (in, sineAtRmsDb (-30.0f, 44100.0, 0.2), 44100.0);
    file ("text.wav").replaceWithText ("not audio at all\n");
    file ("empty.wav").create();
    file ("folder").createDirectory();
    // A bundle with the right folder layout but no loadable library, to get past the check that
    // the path exists.
    file ("Fake.vst3/Contents/x86_64-linux").createDirectory();
    file ("Fake.vst3/Contents/x86_64-linux/Fake.so").replaceWithText ("not a library");
    // The link points to in.wav, which gives the input a second name.
    in.createSymbolicLink (file ("link.wav"), true);
    const auto inBytes = in.loadFileAsString();

    const auto out = path ("out.wav");

    // The input file is named in three ways: by the same path, through folder/.. and through a
    // link. Comparing path strings would catch only the first, and a miss would overwrite the
    // input. The folder used in the second path has to exist for that path to resolve.
    const BadInput cases[] = {
        { { "render", path ("missing.wav"), out }, "no such file", failure },
        { { "render", path ("folder"), out }, "it is a folder", failure },
        { { "render", path ("text.wav"), out }, "is not a WAV file", failure },
        { { "render", path ("empty.wav"), out }, "is not a WAV file", failure },
        { { "render", path ("in.wav"), path ("in.wav") }, "is the input file itself", failure },
        { { "render", path ("in.wav"), folder.getFullPathName() + "/folder/../in.wav" },
          "is the input file itself",
          failure },
        { { "render", path ("link.wav"), path ("in.wav") }, "is the input file itself", failure },
        { { "render", path ("in.wav"), path ("no-folder/out.wav") }, "does not exist", failure },
        { { "render", path ("in.wav"), out, "--plugin", path ("nowhere.vst3") }, "does not exist", failure },
        { { "render", path ("in.wav"), out, "--plugin", path ("Fake.vst3") },
          "holds no VST3 plug-in",
          failure },
        { { "render", path ("in.wav"), out, "--state", path ("missing.bin") }, "no such file", failure },
        { { "render", path ("in.wav"), out, "--state", path ("text.wav") }, "is not a saved state", failure },
        { { "render", path ("in.wav"), out, "--push", "40" },
          "--push 40 is out of range: -6 to 12 dB",
          usage },
        { { "render", path ("in.wav"), out, "--zone-width", "1.5" }, "out of range: 2 to 30 dB", usage },
        { { "render", path ("in.wav"), out, "--target", "0" }, "out of range: -60 to -6 dB", usage },
        { { "render", path ("in.wav"), out, "--block", "0" }, "out of range: 1 to 16384 samples", usage },
        { { "render", path ("in.wav"), out, "--push", "4dB" }, "--push needs a number", usage },
        { { "render", path ("in.wav"), out, "--push" }, "--push needs a value", usage },
        { { "render", path ("in.wav"), out, "--volume", "3" }, "unknown option --volume", usage },
        { { "render", path ("in.wav") }, "render needs IN.wav and OUT.wav", usage },
        { { "info", "--push", "3" }, "--push does not belong to this command", usage },
        { { "mix" }, "unknown command", usage },
        { {}, "no command given", usage },
    };

    // Every case is checked against the same out.wav, including those that name another output;
    // the checks after the loop cover the rest.
    for (const auto& c : cases)
        expectRefused (c, file ("out.wav"));

    // Nothing was written beside the outputs either, and the input is untouched.
    EXPECT_EQ (folder.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               6);
    // The count above skips hidden files, so leftover temporary files are looked for separately.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
    // Several cases name in.wav as the output, so its bytes are compared and not just its
    // presence.
    EXPECT_EQ (in.loadFileAsString(), inBytes);
}

TEST_F (HostTool, EnvironmentNamesAnotherBundle)
{
    const auto in = file ("in.wav");
    wavfiles::write (in, sineAtRmsDb (-30.0f, 44100.0, 0.2), 44100.0);
    // The variable must be set when the tests start: its value is used for --plugin and to restore
    // the environment.
    const juce::String bundle = std::getenv ("ORVANTE_VST3");

    setenv ("ORVANTE_VST3", file ("nowhere.vst3").getFullPathName().toRawUTF8(), 1);
    const auto failed = runTool ({ "render", in.getFullPathName(), file ("a.wav").getFullPathName() }, true);
    // An explicit --plugin goes before the environment.
    const auto explicitPlugin =
        runTool ({ "render", in.getFullPathName(), file ("b.wav").getFullPathName(), "--plugin", bundle });
    // Restored before the first check, so that later tests in this process find the real bundle
    // again.
    setenv ("ORVANTE_VST3", bundle.toRawUTF8(), 1);

    EXPECT_EQ (failed.exitCode, 1);
    EXPECT_TRUE (failed.text.contains ("nowhere.vst3 does not exist")) << failed.text;
    EXPECT_FALSE (file ("a.wav").exists());
    EXPECT_EQ (explicitPlugin.exitCode, 0);
    EXPECT_TRUE (file ("b.wav").existsAsFile());
}

TEST_F (HostTool, InfoReportsWhatTheHostSees)
{
    const auto run = runTool ({ "info" });
    ASSERT_EQ (run.exitCode, 0);

    // The latencies are the same 5 ms as in the render test. The last entry ends in a line break,
    // so a further accepted layout on that line would make it fail.
    for (const auto* expected :
         { "vendor \"HALVANE AUDIO\"", "category \"Audio Module Class\"",
           "category \"Component Controller Class\"", "sub-categories \"Fx|Dynamics\"", "version \"1.8.0\"",
           "3452698 \"Push\": -6.0 dB to 12.0 dB, default 4.0 dB",
           "1165855518 \"Zone Width\": 2.0 dB to 30.0 dB, default 4.0 dB", "latency at 44100 Hz: 220 samples",
           "latency at 48000 Hz: 240 samples", "tail: 0.0130 s", "buses: input \"Input\", output \"Output\"",
           "accepted layouts (of mono to 7.1, in and out): Stereo in, Stereo out\n" })
        EXPECT_TRUE (run.text.contains (expected)) << expected << "\n" << run.text;
}

namespace
{
// The number of pixels in an area that are near white, as the hover line's text and the meter's bars are.
int brightPixels (const juce::Image& picture, juce::Rectangle<int> area)
{
    // getBrightness is the largest of red, green and blue, so the limit of 0.9 means at least 230
    // of 255 in one of them.
    auto count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt (x, y).getBrightness() > 0.9f)
                ++count;

    return count;
}

// In pixels of the 413 x 438 picture, which is why the tests also check its size: another size
// would move the text out of this area.
const juce::Rectangle<int> hoverLine (56, 341, 300, 36);
// The middle of the meter's bar column; the meter stands at (153, 141, 111, 185).
const juce::Rectangle<int> meterBars (190, 145, 40, 175);
} // namespace

TEST_F (HostTool, SnapshotWritesTheWindowWithAudioPlayingAndTheMouseWhereAsked)
{
    // A steady tone 11 dB above the target: the rider brings the output to the zone's upper edge, so the
    // bold bar stands above the centre line for as long as the tone plays.
    const auto tone = file ("tone.wav");
    wavfiles::write (tone, sineAtRmsDb (-20.0f, 44100.0, 1.0), 44100.0);
    const auto shot = file ("window.png");
    // The mouse position is given in the window's own coordinates and lies over the target wheel.
    const auto run = runTool ({ "snapshot", shot.getFullPathName(), "--after-ms", "1500", "--mouse",
                                "120,230", "--input", tone.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.text;
    EXPECT_TRUE (run.text.contains ("413 x 438")) << run.text;

    const auto picture = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (413, 438));

    // Not blank: the background, the scale, the knob and the text differ.
    std::set<juce::uint32> colours;

    // Every third pixel in both directions gives about 20000 samples, plenty for counting colours
    // at a fraction of the cost.
    for (int y = 0; y < picture.getHeight(); y += 3)
        for (int x = 0; x < picture.getWidth(); x += 3)
            colours.insert (picture.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 50u);

    // The mouse over the target wheel brings up its hover line; the tone lights the meter.
    EXPECT_GT (brightPixels (picture, hoverLine), 100);
    // The silent test below expects 0 in the same two areas, so together they show that the pixels
    // come from the tone and the mouse.
    EXPECT_GT (brightPixels (picture, meterBars), 0);

    // Written beside the destination under another name and renamed: nothing else is left.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 2);
    // The two visible files are tone.wav and window.png; a temporary file would be hidden and is
    // counted here.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST_F (HostTool, SnapshotPlaysTheInputFileAndShowsNoHoverLineWithoutTheMouse)
{
    const auto silence = file ("silence.wav");
    juce::AudioBuffer<float> quiet (1, 44100);
    // Without this the buffer would hold arbitrary memory, and the meter might light up.
    quiet.clear();
    wavfiles::write (silence, quiet, 44100.0);
    const auto shot = file ("silent.png");

    const auto run = runTool (
        { "snapshot", shot.getFullPathName(), "--after-ms", "600", "--input", silence.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.text;

    const auto picture = juce::ImageFileFormat::loadFrom (shot);
    // The areas below are fixed coordinates, so another size must end the test here.
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (413, 438));
    EXPECT_EQ (brightPixels (picture, hoverLine), 0);
    EXPECT_EQ (brightPixels (picture, meterBars), 0);
}

TEST_F (HostTool, SnapshotBadInputGivesOneLineAndNoPicture)
{
    // A valid input, so that a case using it can fail only for its other arguments.
    const auto in = file ("in.wav");
    wavfiles::write (in, sineAtRmsDb (-30.0f, 44100.0, 0.2), 44100.0);
    file ("text.wav").replaceWithText ("not audio at all\n");
    file ("folder").createDirectory();
    juce::AudioBuffer<float> surround (6, 100);
    surround.clear();
    wavfiles::write (file ("surround.wav"), surround, 44100.0);
    // One case names in.wav as the picture to write, so its content is kept for comparison.
    const auto inBytes = in.loadFileAsString();

    const auto out = path ("out.png");

    // A mouse position must be two numbers that are not negative: \"10\" lacks the second, and
    // \"-3,4\" is refused as a malformed pair and not as a number out of range. The last row
    // checks that render does not accept an option of snapshot.
    const BadInput cases[] = {
        { { "snapshot", out, "--input", path ("missing.wav") }, "no such file", failure },
        { { "snapshot", out, "--input", path ("folder") }, "it is a folder", failure },
        { { "snapshot", out, "--input", path ("text.wav") }, "is not a WAV file", failure },
        { { "snapshot", out, "--input", path ("surround.wav") }, "has 6 channels", failure },
        { { "snapshot", path ("in.wav"), "--input", path ("in.wav") }, "is the input file itself", failure },
        { { "snapshot", path ("folder") }, "it is a folder", failure },
        { { "snapshot", path ("no-folder/out.png") }, "does not exist", failure },
        { { "snapshot", out, "--plugin", path ("nowhere.vst3") }, "does not exist", failure },
        { { "snapshot", out, "--after-ms", "-1" }, "out of range: 0 to 60000 ms", usage },
        { { "snapshot", out, "--after-ms", "soon" }, "--after-ms needs a number", usage },
        { { "snapshot", out, "--mouse", "10" }, "--mouse needs X,Y", usage },
        { { "snapshot", out, "--mouse", "-3,4" }, "--mouse needs X,Y", usage },
        { { "snapshot", out, "--input" }, "--input needs a value", usage },
        { { "snapshot" }, "snapshot needs OUT.png", usage },
        { { "render", path ("in.wav"), out, "--mouse", "1,2" },
          "--mouse does not belong to this command",
          usage },
    };

    for (const auto& c : cases)
        expectRefused (c, file ("out.png"));

    EXPECT_EQ (in.loadFileAsString(), inBytes);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST_F (HostTool, SnapshotSaysSoWhenThereIsNoDisplay)
{
    const juce::String display = std::getenv ("DISPLAY");
    // The tool inherits this environment, so it starts without a display. DISPLAY must have been
    // set before, since its old value is put back right after the run.
    unsetenv ("DISPLAY");
    const auto run = runTool ({ "snapshot", file ("window.png").getFullPathName() }, true);
    setenv ("DISPLAY", display.toRawUTF8(), 1);

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.text.trim().startsWith ("orvante-host: no display")) << run.text;
    EXPECT_FALSE (file ("window.png").exists());
}
