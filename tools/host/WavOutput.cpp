#include "WavOutput.h"

WavOutput::WavOutput (const juce::File& destinationFile)
    : destination (destinationFile)
    , file (destinationFile)
{
}

WavOutput::~WavOutput()
{
    writer.reset();
}

juce::Result WavOutput::open (double sampleRate, int numChannels, bool floatSamples)
{
    if (auto result = file.open(); result.failed())
        return result;

    auto stream = file.createStream();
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
    if (numSamples <= 0 || writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples))
        return juce::Result::ok();

    // The file's own failure says why; the hidden file goes when this object does.
    const auto result = finish();
    return result.failed() ? result
                           : juce::Result::fail ("cannot write " + destination.getFullPathName() +
                                                 ": the WAV writer refused the data");
}

juce::Result WavOutput::finish()
{
    // Deleting the writer completes the header and hands the last bytes to the stream.
    writer.reset();
    return file.finish();
}

juce::Result WavOutput::commit()
{
    return file.commit();
}
