/*
 * Loops a source buffer through a plug-in on a separate thread, paced by the clock like live
 * playback. start() launches the thread, run() cuts the source into stereo blocks and passes each
 * to the host, and stop(), which the destructor also calls, ends it. The host is held by reference
 * and must outlive the feed. testSignal() can supply a synthetic source.
 */
#include "AudioFeed.h"

#include <cmath>

AudioFeed::AudioFeed (PluginHost& hostToFeed, juce::AudioBuffer<float> sourceToLoop, double rate,
                      int samplesPerBlock)
    : juce::Thread ("orvante-host audio")
    , host (hostToFeed)
    , source (std::move (sourceToLoop))
    , sampleRate (rate)
    , blockSize (samplesPerBlock)
{
}

AudioFeed::~AudioFeed()
{
    // run() reads the source and the host, so the thread must have ended before the members go.
    stop();
}

void AudioFeed::start()
{
    startThread (juce::Thread::Priority::high);
}

void AudioFeed::stop()
{
    stopThread (2000);
}

void AudioFeed::run()
{
    juce::AudioBuffer<float> block (2, blockSize);
    const auto sourceLength = source.getNumSamples();
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    auto position = 0;
    auto nextBlockMs = juce::Time::getMillisecondCounterHiRes();

    while (!threadShouldExit())
    {
        // A block may span the loop point: with 700 source samples and blocks of 512, the second
        // block takes the last 188 and then 324 from the start.
        for (int offset = 0; offset < blockSize;)
        {
            const auto count = std::min (blockSize - offset, sourceLength - position);

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, offset, source, std::min (channel, source.getNumChannels() - 1),
                                position, count);

            offset += count;
            position = (position + count) % sourceLength;
        }

        host.process (block);

        // The deadline moves on by exact block lengths, not from the current time, so rounding the
        // wait up does not build up drift. 512 samples at 48 kHz last 10.67 ms; after a wait of 11
        // ms the next deadline is still 21.33. A late block skips the wait.
        nextBlockMs += blockMs;
        const auto waitMs = nextBlockMs - juce::Time::getMillisecondCounterHiRes();

        if (waitMs > 0.0)
            wait (static_cast<int> (std::ceil (waitMs)));
    }
}

juce::AudioBuffer<float> AudioFeed::testSignal (double sampleRate)
{
    constexpr double seconds = 4.0;
    constexpr double fundamentalHz = 196.0;
    constexpr double syllableSeconds = 0.3;
    // Phrase levels in dBFS, one per second; the last second is a pause.
    constexpr float phraseDb[] = { -24.0f, -16.0f, -30.0f };

    const auto length = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();

    for (int index = 0; index < length; ++index)
    {
        const auto time = index / sampleRate;
        const auto phrase = static_cast<int> (time);

        // At 3.2 s the phrase is 3, past the table's end; the rest of the buffer stays cleared and
        // forms the pause.
        if (phrase >= static_cast<int> (std::size (phraseDb)))
            break;

        // Each syllable swells and fades, with a short gap before the next.
        const auto inSyllable = std::fmod (time, syllableSeconds) / syllableSeconds;
        const auto envelope =
            inSyllable < 0.85 ? std::sin (juce::MathConstants<double>::pi * inSyllable / 0.85) : 0.0;
        const auto phase = juce::MathConstants<double>::twoPi * fundamentalHz * time;
        const auto tone =
            0.6 * std::sin (phase) + 0.3 * std::sin (2.0 * phase) + 0.1 * std::sin (3.0 * phase);
        const auto gain = juce::Decibels::decibelsToGain (static_cast<double> (phraseDb[phrase]));
        const auto sample = static_cast<float> (gain * envelope * tone);

        signal.setSample (0, index, sample);
        signal.setSample (1, index, sample);
    }

    return signal;
}
