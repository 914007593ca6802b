/*
 * Feeds WavInput a small WAV file built in memory, once whole and once cut short behind its back.
 * The stream still reports the full length, so opening succeeds both times and only the read of
 * the samples can reveal the loss.
 */
#include "tools/hosting/WavInput.h"

#include <gtest/gtest.h>

namespace
{
// A file that shrinks while it is read: its size was taken before the reads, which then come up short.
class ShrinkingStream final : public juce::MemoryInputStream
{
public:
    ShrinkingStream (const juce::MemoryBlock& bytes, size_t readableBytes)
        : juce::MemoryInputStream (bytes, true)
        , readable (readableBytes)
    {
    }

    // Past the limit this returns 0, as at the end of a file. The total length is not overridden
    // and still counts the bytes that cannot be read.
    int read (void* dest, int maxBytes) override
    {
        const auto left = (juce::int64) readable - getPosition();
        return left <= 0
                   ? 0
                   : juce::MemoryInputStream::read (dest, (int) juce::jmin ((juce::int64) maxBytes, left));
    }

private:
    size_t readable;
};

juce::MemoryBlock monoWav (int numFrames)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus 2 bytes
    // a frame.
    out.writeInt (36 + numFrames * 2);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (44100);
    out.writeInt (88200);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (numFrames * 2);

    for (int k = 0; k < numFrames; ++k)
        out.writeShort (1000);

    return out.getMemoryBlock();
}
} // namespace

TEST (WavInput, AReadThatComesUpShortIsAnErrorNotSilence)
{
    constexpr int frames = 1000;
    const auto file = monoWav (frames);

    // The file has 44 + 2000 = 2044 bytes; without the last 100, 950 of the 1000 frames remain.
    for (const auto readable : { file.getSize(), file.getSize() - 100 })
    {
        SCOPED_TRACE (testing::Message() << readable << " of " << file.getSize() << " bytes readable");
        WavInput input;
        ASSERT_TRUE (input.open (std::make_unique<ShrinkingStream> (file, readable), "in.wav").wasOk());
        ASSERT_EQ (input.reader().lengthInSamples, frames);

        juce::AudioBuffer<float> buffer (2, frames);
        const auto result = input.read (buffer, frames, 0);

        EXPECT_EQ (result.wasOk(), readable == file.getSize()) << result.getErrorMessage();
        // Channel 1 is checked although the file has one channel: the read must fill both, even
        // when it fails.
        EXPECT_NEAR (buffer.getSample (1, 0), 1000.0f / 32768.0f, 1.0e-6f);
    }
}
