#include "helpers/FolderTest.h"
#include "helpers/TestSignals.h"
#include "helpers/ToolProcess.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

// orvante-host.exe loads the Windows bundle under Wine and must see and do what orvante-host sees and
// does with the Linux bundle.
namespace
{
// The two platforms' math libraries differ in the last bit, and a sample that crosses the transient
// threshold on one side only turns that into a small gain difference.
constexpr float renderTolerance = 1.0e-4f;

const juce::File linuxBundle { ORVANTE_LINUX_BUNDLE };
const juce::File windowsBundle { ORVANTE_WINDOWS_BUNDLE };

// Wine maps the Linux root to drive Z:.
juce::String windowsPath (const juce::File& file)
{
    return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\');
}

enum class Platform
{
    onLinux,
    underWine
};

const char* nameOf (Platform platform)
{
    return platform == Platform::onLinux ? "Linux" : "Windows";
}

juce::String pathFor (Platform platform, const juce::File& file)
{
    return platform == Platform::onLinux ? file.getFullPathName() : windowsPath (file);
}

// Runs one platform's host tool with its own bundle; file arguments are given as juce::File and named in
// the platform's form.
toolprocess::Run runHost (Platform platform, const juce::String& command,
                          const juce::Array<juce::File>& files, const juce::StringArray& options = {})
{
    juce::StringArray line;

    if (platform == Platform::underWine)
        // Headless, with the prefix the test set-up made (its server already running).
        line.addArray ({ "env", "-u", "DISPLAY", "WINEPREFIX=" ORVANTE_WINEPREFIX, "WINEDEBUG=-all",
                         "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d", ORVANTE_WINE64,
                         ORVANTE_WINDOWS_HOST_TOOL });
    else
        line.add (ORVANTE_HOST_TOOL);

    line.add (command);

    for (const auto& file : files)
        line.add (pathFor (platform, file));

    line.addArray (options);
    line.addArray (
        { "--plugin", pathFor (platform, platform == Platform::onLinux ? linuxBundle : windowsBundle) });
    return toolprocess::run (line, false, 120000);
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int k = 0; k < a.getNumSamples(); ++k)
            largest = std::max (largest, std::abs (a.getSample (channel, k) - b.getSample (channel, k)));

    return largest;
}

class WineHost : public FolderTest
{
protected:
    // Renders in.wav to OUT in 32-bit float and reads it back.
    std::optional<wavfiles::Contents> render (Platform platform, const juce::String& outName,
                                              const juce::StringArray& options)
    {
        auto all = options;
        all.add ("--float");
        const auto run = runHost (platform, "render", { file ("in.wav"), file (outName) }, all);

        if (run.exitCode != 0)
        {
            ADD_FAILURE() << nameOf (platform) << " render " << options.joinIntoString (" ")
                          << " exited with " << run.exitCode;
            return std::nullopt;
        }

        return wavfiles::read (file (outName));
    }
};

void expectSameAudio (const wavfiles::Contents& expected, const wavfiles::Contents& actual)
{
    ASSERT_EQ (actual.buffer.getNumChannels(), expected.buffer.getNumChannels());
    ASSERT_EQ (actual.buffer.getNumSamples(), expected.buffer.getNumSamples());
    EXPECT_EQ (actual.sampleRate, expected.sampleRate);
    EXPECT_LE (largestDifference (expected.buffer, actual.buffer), renderTolerance);
}
} // namespace

TEST_F (WineHost, InfoReportsWhatTheLinuxBundleReports)
{
    const auto linuxRun = runHost (Platform::onLinux, "info", {});
    const auto windowsRun = runHost (Platform::underWine, "info", {});
    ASSERT_EQ (linuxRun.exitCode, 0);
    ASSERT_EQ (windowsRun.exitCode, 0) << windowsRun.text;

    // Everything but the bundle's own path: factory, classes and their IDs, parameters, latency, tail, buses.
    auto withoutPath = [] (const juce::String& text)
    {
        auto lines = juce::StringArray::fromLines (text);
        lines.removeEmptyStrings();
        EXPECT_TRUE (lines[0].startsWith ("bundle: ")) << lines[0];
        lines.remove (0);
        return lines;
    };
    const auto linuxLines = withoutPath (linuxRun.text);
    const auto windowsLines = withoutPath (windowsRun.text);
    EXPECT_EQ (windowsLines.joinIntoString ("\n"), linuxLines.joinIntoString ("\n"));

    // Both class IDs end in the manufacturer and plug-in codes, "Hlvn" and "ORVT" (hex 486C766E 4F525654).
    int classes = 0;

    for (const auto& line : windowsLines)
        if (line.startsWith ("class "))
        {
            ++classes;
            EXPECT_TRUE (line.endsWith ("486C766E4F525654")) << line;
        }

    EXPECT_EQ (classes, 2);

    const auto text = windowsLines.joinIntoString ("\n");

    for (const auto* expected :
         { "vendor \"HALVANE AUDIO\"", "version \"1.8.0\"",
           "3452698 \"Push\": -6.0 dB to 12.0 dB, default 4.0 dB",
           "1165855518 \"Zone Width\": 2.0 dB to 30.0 dB, default 4.0 dB", "latency at 44100 Hz: 220 samples",
           "latency at 48000 Hz: 240 samples", "tail: 0.0130 s" })
        EXPECT_TRUE (text.contains (expected)) << expected << "\n" << text;
}

TEST_F (WineHost, RenderMatchesTheLinuxRender)
{
    const struct
    {
        const char* name;
        double sampleRate;
        juce::StringArray options;
    } cases[] = {
        { "defaults at 44.1 kHz", 44100.0, {} },
        { "hard push, wide zone, higher target, small blocks at 48 kHz",
          48000.0,
          { "--push", "12", "--zone-width", "30", "--target", "-20", "--block", "64" } },
        { "cut, narrow zone, low target, odd blocks",
          44100.0,
          { "--push", "-6", "--zone-width", "2", "--target", "-45", "--block", "1000" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Level steps, pauses, bursts and full-scale peaks: the rider, the softener and the ceiling all work.
        const auto input = testsignals::vocalLike (c.sampleRate, 6.0, 7);
        wavfiles::write (file ("in.wav"), input, c.sampleRate);

        const auto onLinux = render (Platform::onLinux, "linux.wav", c.options);
        const auto underWine = render (Platform::underWine, "windows.wav", c.options);
        ASSERT_TRUE (onLinux.has_value() && underWine.has_value());

        expectSameAudio (*onLinux, *underWine);
        // The comparison means something only if the plug-in changed the signal.
        EXPECT_GT (largestDifference (onLinux->buffer, input), 0.01f);
    }
}

TEST_F (WineHost, StateSavedOnOnePlatformRestoresOnTheOther)
{
    const struct
    {
        Platform saver;
        Platform restorer;
        juce::StringArray options;
    } cases[] = {
        { Platform::onLinux,
          Platform::underWine,
          { "--push", "7", "--zone-width", "12", "--target", "-24" } },
        { Platform::underWine,
          Platform::onLinux,
          { "--push", "-3", "--zone-width", "20", "--target", "-40" } },
    };

    wavfiles::write (file ("in.wav"), testsignals::vocalLike (44100.0, 6.0, 3), 44100.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << "saved on " << nameOf (c.saver) << ", restored on " << nameOf (c.restorer));
        auto savingOptions = c.options;
        savingOptions.addArray ({ "--save-state", pathFor (c.saver, file ("saved.state")) });
        const auto saved = render (c.saver, "saved.wav", savingOptions);

        const auto restored = render (c.restorer, "restored.wav",
                                      { "--state", pathFor (c.restorer, file ("saved.state")), "--save-state",
                                        pathFor (c.restorer, file ("again.state")) });
        const auto defaults = render (c.restorer, "defaults.wav", {});
        ASSERT_TRUE (saved.has_value() && restored.has_value() && defaults.has_value());

        expectSameAudio (*saved, *restored);
        EXPECT_GT (largestDifference (restored->buffer, defaults->buffer), 0.01f)
            << "the state changed nothing";
        // The restoring platform keeps the state as it came, byte for byte.
        EXPECT_TRUE (file ("again.state").hasIdenticalContentTo (file ("saved.state")));
    }
}
