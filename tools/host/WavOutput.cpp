#include "WavOutput.h"

WavOutput::WavOutput (const juce::File& destinationFile)
    : destination (destinationFile)
    , temporary (destinationFile, juce::TemporaryFile::useHiddenFile)
{
}

WavOutput::~WavOutput()
{
    writer.reset();
}

juce::Result WavOutput::open (double sampleRate, int numChannels, bool floatSamples)
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        return juce::Result::fail ("cannot write " + destination.getFullPathName() + ": " +
                                   stream->getStatus().getErrorMessage());

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                       floatSamples ? 32 : 24, {}, 0));

    if (writer == nullptr)
        return juce::Result::fail ("cannot write " + destination.getFullPathName() + " as a WAV file at " +
                                   juce::String (sampleRate) + " Hz");

    // The writer owns the stream from here on.
    stream.release();
    return juce::Result::ok();
}

juce::Result WavOutput::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples > 0 && !writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples))
        return juce::Result::fail ("cannot write " + destination.getFullPathName() +
                                   ": the disk refused the data");

    return juce::Result::ok();
}

juce::Result WavOutput::commit()
{
    // Closing the writer completes the header.
    writer.reset();

    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + destination.getFullPathName() +
                                   ": renaming the finished file failed");

    return juce::Result::ok();
}
