#pragma once

#include "helpers/TestProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Running the built orvante-host and making and reading its WAV files.
namespace hosttool
{
struct ToolRun
{
    int exitCode = -1;
    juce::String text;
};

// Runs the built orvante-host; text is its stdout or its stderr, as asked. A run that has not ended within
// the time-out is killed and fails the test.
inline ToolRun runTool (const juce::StringArray& arguments, bool wantStdErr = false,
                        testprocess::Options options = {})
{
    juce::StringArray command { ORVANTE_HOST_TOOL };
    command.addArray (arguments);

    const auto child = testprocess::run (command, options);
    ToolRun run;

    if (child.timedOut)
    {
        ADD_FAILURE() << "orvante-host did not finish within " << options.timeoutMs
                      << " ms: " << command.joinIntoString (" ");
        return run;
    }

    // Debug builds of the framework (the tool's and the plug-in's) print their version and assertions too.
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (wantStdErr ? child.err : child.out))
        if (!line.startsWith ("JUCE v") && !line.startsWith ("JUCE Assertion"))
            lines.add (line);

    run.text = lines.joinIntoString ("\n");
    run.exitCode = child.exitCode;
    return run;
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

struct WavContents
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
};

inline std::optional<WavContents> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (file), true));

    if (reader == nullptr)
        return std::nullopt;

    WavContents contents;
    contents.buffer.setSize (static_cast<int> (reader->numChannels),
                             static_cast<int> (reader->lengthInSamples));
    reader->read (&contents.buffer, 0, contents.buffer.getNumSamples(), 0, true, true);
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    contents.floatingPoint = reader->usesFloatingPointData;
    return contents;
}

} // namespace hosttool
