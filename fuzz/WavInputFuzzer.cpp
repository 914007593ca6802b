#include "FuzzSupport.h"

#include "tools/hosting/WavInput.h"

#include <cmath>
#include <cstdint>

// The host tool's reading of a WAV file: the checks, then the framework's reader on what passed, every
// frame read. No crash, no hang, nothing read beyond what the file holds.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzzsupport::initialiseFramework();

    WavInput input;
    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, true);

    if (input.open (std::move (stream), "input").failed())
        return 0;

    auto& reader = input.reader();
    fuzzsupport::require (reader.numChannels == 1 || reader.numChannels == 2, "mono or stereo");
    fuzzsupport::require (reader.lengthInSamples >= 0 &&
                              reader.lengthInSamples * reader.numChannels * (reader.bitsPerSample / 8) <=
                                  (juce::int64) size,
                          "no more audio than the file holds");

    constexpr int blockSize = 4096;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (juce::int64 position = 0; position < reader.lengthInSamples; position += blockSize)
    {
        const auto numSamples = (int) juce::jmin<juce::int64> (blockSize, reader.lengthInSamples - position);
        fuzzsupport::require (input.read (buffer, numSamples, position).wasOk(),
                              "every frame of the file reads");
    }

    return 0;
}
