#include "TestSignals.h"

#include <cmath>

namespace testsignals
{
juce::AudioBuffer<float> make (int numChannels, int numSamples, const std::function<float (int)>& f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto k = 0; k < numSamples; ++k)
    {
        const auto value = f (k);

        for (auto channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, k, value);
    }

    return buffer;
}

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double frequency,
                               float amplitude)
{
    return make (numChannels, numSamples,
                 [=] (int k)
                 {
                     return amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi *
                                                                      frequency * k / sampleRate));
                 });
}

void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (auto start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        length);
        processor.processBlock (block, midi);
    }
}

juce::AudioBuffer<float> run (juce::AudioProcessor& processor, int numChannels, int blockSize, int numBlocks,
                              const std::function<float (int)>& f)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (auto b = 0; b < numBlocks; ++b)
    {
        for (auto k = 0; k < blockSize; ++k)
            for (auto channel = 0; channel < numChannels; ++channel)
                block.setSample (channel, k, f (b * blockSize + k));

        processor.processBlock (block, midi);
    }

    return block;
}

float peak (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples < 0)
        numSamples = buffer.getNumSamples() - startSample;

    auto result = 0.0f;

    for (auto channel = 0; channel < buffer.getNumChannels(); ++channel)
        result = std::max (result, buffer.getMagnitude (channel, startSample, numSamples));

    return result;
}
} // namespace testsignals
