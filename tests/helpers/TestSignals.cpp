/*
 * Generates test signals, feeds them through a processor in blocks and measures the result. The
 * simple signals are functions of the sample index, while vocalLike() is built from seeded random
 * phrases and syllables, with the private helpers supplying tone, envelope and gain.
 */
#include "TestSignals.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace testsignals
{
juce::AudioBuffer<float> make (int numChannels, int numSamples, const std::function<float (int)>& f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto k = 0; k < numSamples; ++k)
    {
        // Called once per sample in rising order, and the value is shared by all channels.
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
                     // The phase is computed from the index in double, so no rounding error builds
                     // up over long signals. At 48 kHz, 1000 Hz peaks first at k = 12.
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
        // This buffer refers to the caller's samples, which is why the result lands in place. 1000
        // samples in blocks of 256 give 256, 256, 256 and 232; blockSize must be positive for the
        // loop to advance.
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
        // Unlike in make(), f is called once per channel, so it must return the same value
        // whenever it gets the same index. With blocks of 512, the third starts at index 1024.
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

int indexOfPeak (const juce::AudioBuffer<float>& buffer, int channel)
{
    // Magnitudes are compared, so -0.8 beats 0.5. An empty channel gives 0.
    auto best = 0;

    for (auto k = 1; k < buffer.getNumSamples(); ++k)
        if (std::abs (buffer.getSample (channel, k)) > std::abs (buffer.getSample (channel, best)))
            best = k;

    return best;
}

namespace
{
float decibels (float db)
{
    // Amplitude, not power: -20 dB gives 0.1.
    return std::pow (10.0f, db / 20.0f);
}

// A voiced tone: six harmonics falling off as 1/h, scaled so that its peak is 1, with a 5 Hz vibrato.
float voiced (double& phase, double frequency, double seconds, double sampleRate)
{
    const auto vibrato = 1.0 + 0.01 * std::sin (juce::MathConstants<double>::twoPi * 5.0 * seconds);
    // The phase is accumulated because the vibrato shifts the frequency by up to 1%, so 200 Hz
    // moves between 198 and 202. The caller keeps the phase between syllables, so a new pitch
    // continues the wave without a jump.
    phase += juce::MathConstants<double>::twoPi * frequency * vibrato / sampleRate;

    auto sum = 0.0;

    for (auto h = 1; h <= 6; ++h)
        sum += std::sin (h * phase) / h;

    return static_cast<float> (sum / 1.6222);
}

// Rises in 15 ms, falls over the last 40 ms.
float syllableEnvelope (int k, int length, double sampleRate)
{
    // At 48 kHz the rise takes 720 samples and the fall 1920. The smaller of the two and 1 wins,
    // so the syllable starts at zero and ends near it.
    const auto rise = k / (0.015 * sampleRate);
    const auto fall = (length - k) / (0.04 * sampleRate);
    return static_cast<float> (std::min ({ 1.0, rise, fall }));
}
} // namespace

juce::AudioBuffer<float> vocalLike (double sampleRate, double seconds, juce::int64 seed)
{
    // Peak levels of successive phrases in dBFS; 0 is a shouted phrase, whose syllables reach full scale.
    constexpr float phraseLevelsDb[] = {
        -24.0f, -40.0f, -12.0f, -44.0f, -18.0f, 0.0f, -32.0f, -6.0f, -28.0f
    };

    const auto numSamples = static_cast<int> (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    // All draws come from this one generator, so adding, removing or reordering one changes the
    // whole signal for a given seed.
    juce::Random random (seed);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto burstLength = static_cast<int> (0.004 * sampleRate);
    auto position = 0;
    auto phase = 0.0;

    for (size_t phrase = 0; position < numSamples; ++phrase)
    {
        // Skipped samples keep the zeros from clear(). If the pause runs past the end, phraseEnd
        // is not beyond position and no syllable is written.
        position += static_cast<int> (sampleRate * (0.2 + 0.8 * random.nextDouble())); // a pause
        const auto phraseEnd = std::min (
            numSamples, position + static_cast<int> (sampleRate * (1.5 + 2.5 * random.nextDouble())));
        // The levels repeat in a cycle: the tenth phrase is at -24 dB again.
        const auto levelDb = phraseLevelsDb[phrase % std::size (phraseLevelsDb)];
        const auto pan = 0.3f * (random.nextFloat() - 0.5f);

        while (position < phraseEnd)
        {
            const auto length = static_cast<int> (sampleRate * (0.12 + 0.25 * random.nextDouble()));
            const auto frequency = 110.0 + 210.0 * random.nextDouble();
            // Syllables lie up to 6 dB below their phrase's level, except in the 0 dB phrase,
            // where each keeps amplitude 1.
            const auto amplitude = decibels (levelDb < 0.0f ? levelDb - 6.0f * random.nextFloat() : 0.0f);
            const auto plosive = random.nextFloat() < 0.35f;

            for (auto k = 0; k < length && position + k < numSamples; ++k)
            {
                auto x = amplitude * syllableEnvelope (k, length, sampleRate) *
                         voiced (phase, frequency, k / sampleRate, sampleRate);

                // A plosive opens the syllable with a few milliseconds of noise up to 18 dB above the vowel.
                if (plosive && k < burstLength)
                    x += std::min (1.0f, 8.0f * amplitude) * 0.5f * (2.0f * random.nextFloat() - 1.0f);

                const auto breath = 0.02f * amplitude * (2.0f * random.nextFloat() - 1.0f);
                // The limit is needed because panning can raise one side by up to 15%. Breath
                // noise goes to the right only, so the channels differ by more than a gain.
                left[position + k] = juce::jlimit (-1.0f, 1.0f, x * (1.0f + pan));
                right[position + k] = juce::jlimit (-1.0f, 1.0f, x * (1.0f - pan) + breath);
            }

            // The last syllable may run past phraseEnd; only the end of the buffer cuts it short.
            position += length;
        }
    }

    return buffer;
}
} // namespace testsignals
