/*
 * Writes and reads whole float buffers as WAV files through JUCE's format classes, so that a test
 * can compare samples on both sides of a tool run.
 */
#include "WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace wavfiles
{
void write (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // FileOutputStream opens an existing file at its end, so without this the new audio would
    // follow the old bytes.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it exists. Until then the unique_ptr keeps it, so a failed
    // creation leaks nothing.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

std::optional<Contents> read (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (file), true));

    // A missing file and one that is no WAV both end here.
    if (reader == nullptr)
        return std::nullopt;

    Contents contents;
    contents.buffer.setSize (static_cast<int> (reader->numChannels),
                             static_cast<int> (reader->lengthInSamples));
    reader->read (&contents.buffer, 0, contents.buffer.getNumSamples(), 0, true, true);
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    contents.floatingPoint = reader->usesFloatingPointData;
    return contents;
}
} // namespace wavfiles
