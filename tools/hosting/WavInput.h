#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A WAV file for reading, checked before the framework's reader sees any of it. That reader trusts the sizes
// in the file: it allocates what a chunk declares, fills a data chunk that the file does not hold with
// zeros, reads a format it does not know as silence, and parses metadata chunks in ways that can take time
// far beyond the file's size. So the chunks are walked here first and their sizes checked against the
// file's real size; only plain PCM (8, 16, 24 or 32 bits) and 32-bit float, mono or stereo, are accepted;
// and the framework's reader is given a view of the file that holds nothing but the format and the audio.
// Time and memory stay proportional to the file's size; a read that comes up short is reported.
class WavInput final
{
public:
    WavInput();
    ~WavInput();

    // name is how messages call the file.
    juce::Result open (std::unique_ptr<juce::InputStream> stream, const juce::String& name);

    juce::AudioFormatReader& reader() noexcept { return *formatReader; }

    // Reads numSamples frames from position into the start of buffer (a mono file into both channels).
    // Fails when the file delivers fewer bytes than its data chunk promised.
    juce::Result read (juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 position);

private:
    class DataView;

    juce::String fileName;
    DataView* view = nullptr; // owned by formatReader
    std::unique_ptr<juce::AudioFormatReader> formatReader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavInput)
};
