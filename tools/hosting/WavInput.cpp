/*
 * Checks a WAV or RF64 file chunk by chunk and then shows JUCE's reader a rebuilt header and the
 * audio bytes instead of the file. ChunkReader turns the file into a Layout, DataView presents
 * that layout as a stream, and open joins the two. read decodes through the reader and asks the
 * view whether bytes were missing. open must have succeeded before read is called, because it sets
 * the reader and the view that read uses.
 */
#include "WavInput.h"

#include <array>
#include <cstring>
#include <optional>

namespace
{
// Puts the first character in the lowest byte, as le32 does with bytes from the file, so the two
// compare directly: "RIFF" is 0x46464952 in both. The array of 5 takes four characters and the
// terminator.
constexpr juce::uint32 chunkId (const char (&name)[5]) noexcept
{
    return (juce::uint32) (unsigned char) name[0] | ((juce::uint32) (unsigned char) name[1] << 8) |
           ((juce::uint32) (unsigned char) name[2] << 16) | ((juce::uint32) (unsigned char) name[3] << 24);
}

// Takes the id apart from the lowest byte up, the reverse of chunkId. Bytes outside printable
// ASCII become "?", so that a damaged id cannot put control characters into a message.
juce::String idText (juce::uint32 id)
{
    juce::String text;

    for (int shift = 0; shift < 32; shift += 8)
    {
        const auto c = (char) ((id >> shift) & 0xff);
        text << ((c >= 0x20 && c < 0x7f) ? juce::String::charToString (c) : juce::String ("?"));
    }

    return text;
}

juce::String bytesText (juce::uint64 n)
{
    return juce::String ((juce::int64) n) + (n == 1 ? " byte" : " bytes");
}

constexpr juce::uint16 formatPcm = 1;
constexpr juce::uint16 formatFloat = 3;
constexpr juce::uint16 formatExtensible = 0xfffe;

// The GUID tail that every WAVE_FORMAT_EXTENSIBLE sub-format shares; its first two bytes are the format tag.
constexpr std::array<unsigned char, 14> extensibleGuidTail { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                             0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

struct Format
{
    juce::uint16 tag = 0; // formatPcm or formatFloat
    juce::uint16 channels = 0;
    juce::uint32 sampleRate = 0;
    juce::uint16 blockAlign = 0;
    juce::uint16 bitsPerSample = 0;
};

// Where the audio lies, in bytes from the start of the file. After a successful read dataLength is
// a whole number of frames and lies within the file.
struct Layout
{
    Format format;
    juce::uint64 dataOffset = 0;
    juce::uint64 dataLength = 0;
};

// Built byte by byte, so neither the machine's byte order nor the pointer's alignment matters:
// 0x44 0xac gives 0xac44, or 44100.
juce::uint16 le16 (const unsigned char* p) noexcept
{
    return (juce::uint16) (p[0] | (p[1] << 8));
}

juce::uint32 le32 (const unsigned char* p) noexcept
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) |
           ((juce::uint32) p[3] << 24);
}

juce::uint64 le64 (const unsigned char* p) noexcept
{
    return (juce::uint64) le32 (p) | ((juce::uint64) le32 (p + 4) << 32);
}

// Walks the RIFF (or RF64) chunks of a stream of known size; every size is checked against the bytes there
// really are before anything is read on its strength.
class ChunkReader final
{
public:
    ChunkReader (juce::InputStream& streamToRead, const juce::String& nameOfFile)
        : stream (streamToRead)
        , name (nameOfFile)
        , fileSize ((juce::uint64) juce::jmax ((juce::int64) 0, streamToRead.getTotalLength()))
    {
    }

    // Fills layout only at the very end, so a failure leaves it as it was.
    juce::Result read (Layout& layout)
    {
        unsigned char header[12];

        if (!readAt (0, header, sizeof (header)) ||
            (le32 (header) != chunkId ("RIFF") && le32 (header) != chunkId ("RF64")) ||
            le32 (header + 8) != chunkId ("WAVE"))
            return juce::Result::fail (name + " is not a WAV file");

        const auto isRf64 = le32 (header) == chunkId ("RF64");
        // The size field leaves out the first 8 bytes. It is widened before the addition, since
        // 0xffffffff + 8 would wrap to 7 in 32 bits.
        juce::uint64 riffEnd = 8 + (juce::uint64) le32 (header + 4);
        juce::uint64 pos = 12;
        std::optional<juce::uint64> rf64DataLength;

        if (isRf64)
        {
            // Holds the chunk's header, the 64-bit RIFF size at byte 8 and the 64-bit data size at
            // byte 16; the rest of the chunk is skipped.
            unsigned char ds64[8 + 16];

            if (!readAt (pos, ds64, sizeof (ds64)) || le32 (ds64) != chunkId ("ds64") || le32 (ds64 + 4) < 28)
                return juce::Result::fail (name + " is an RF64 file without a valid ds64 chunk");

            // A size close to the 64-bit limit wraps to an end below pos. The loop then does not
            // start, and the file is refused for having no format chunk.
            riffEnd = 8 + le64 (ds64 + 8);
            rf64DataLength = le64 (ds64 + 16);
            pos += 8 + padded (le32 (ds64 + 4));
        }

        // Only a file that is too short fails here. Bytes beyond the declared end are accepted and
        // ignored, as the loop stops at riffEnd.
        if (riffEnd > fileSize)
            return juce::Result::fail (name + " is cut short: its header declares " + bytesText (riffEnd) +
                                       ", the file holds " + bytesText (fileSize));

        std::optional<Format> format;
        std::optional<juce::uint64> dataOffset, dataLength;

        // Each round moves on by at least 8 bytes: time is proportional to the file's size.
        while (pos < riffEnd)
        {
            unsigned char chunkHeader[8];

            // The loop's condition keeps the subtraction from wrapping. One to seven leftover
            // bytes count as a torn header.
            if (riffEnd - pos < 8 || !readAt (pos, chunkHeader, sizeof (chunkHeader)))
                return juce::Result::fail (name + " ends inside a chunk header, at byte " +
                                           juce::String ((juce::int64) pos));

            const auto id = le32 (chunkHeader);
            juce::uint64 length = le32 (chunkHeader + 4);
            const auto bodyStart = pos + 8;

            // In RF64, 0xffffffff marks a data size that is kept in the ds64 chunk. In a plain
            // RIFF file the same value is taken literally and has to fit the file.
            if (id == chunkId ("data") && rf64DataLength.has_value() && length == 0xffffffffu)
                length = *rf64DataLength;

            // Compares with the bytes left instead of adding length to bodyStart, which could wrap
            // with a 64-bit length. bodyStart is at most riffEnd after the check above.
            if (length > riffEnd - bodyStart)
                return juce::Result::fail (name + " is cut short: its '" + idText (id) + "' chunk declares " +
                                           bytesText (length) + ", the file holds " +
                                           bytesText (riffEnd - bodyStart) + " after its header");

            if (id == chunkId ("fmt "))
            {
                if (format.has_value())
                    return juce::Result::fail (name + " has more than one format chunk");

                Format f;

                if (auto result = readFormat (bodyStart, length, f); result.failed())
                    return result;

                format = f;
            }
            else if (id == chunkId ("data"))
            {
                // The format has to be known first, because the frame size is needed to judge the
                // length.
                if (!format.has_value())
                    return juce::Result::fail (name + " has its audio before its format chunk");

                if (dataOffset.has_value())
                    return juce::Result::fail (name + " has more than one data chunk");

                // The divisor is not zero: readFormat has matched blockAlign with one or two
                // channels of at least 8 bits. With 6-byte frames (24-bit stereo) 600 bytes pass
                // and 602 do not.
                if (length % format->blockAlign != 0)
                    return juce::Result::fail (name + " has a data chunk of " + bytesText (length) +
                                               ", which is no whole number of " +
                                               juce::String (format->blockAlign) + "-byte frames");

                dataOffset = bodyStart;
                dataLength = length;
            }

            // A missing pad byte after the last chunk is a common slip of writers, and harmless.
            pos = juce::jmin (bodyStart + padded (length), riffEnd);
        }

        if (!format.has_value())
            return juce::Result::fail (name + " has no format chunk");

        if (!dataOffset.has_value())
            return juce::Result::fail (name + " has no data chunk");

        // An empty data chunk passes with a dataLength of 0; SnapshotCommand refuses such a file
        // itself.
        layout = { *format, *dataOffset, *dataLength };
        return juce::Result::ok();
    }

private:
    // RIFF chunks start at even offsets, so a body of 5 bytes takes up 6.
    static juce::uint64 padded (juce::uint64 length) noexcept { return length + (length & 1); }

    // Fails unless the whole range lies within the file and arrives in full, so callers can use
    // the buffer without looking at a count.
    bool readAt (juce::uint64 pos, void* dest, size_t numBytes)
    {
        return pos + numBytes <= fileSize && stream.setPosition ((juce::int64) pos) &&
               stream.read (dest, (int) numBytes) == (int) numBytes;
    }

    // Writes to f before the checks are done, so f counts only when the result is ok.
    juce::Result readFormat (juce::uint64 pos, juce::uint64 length, Format& f)
    {
        // Zeroed because the extensible branch reads byte 18 before it knows that the chunk
        // reaches that far, and a plain chunk may fill only the first 16.
        unsigned char body[40] = {};

        if (length < 16 || !readAt (pos, body, (size_t) juce::jmin<juce::uint64> (length, sizeof (body))))
            return juce::Result::fail (name + " has a format chunk that is too short");

        auto tag = le16 (body);
        f.channels = le16 (body + 2);
        f.sampleRate = le32 (body + 4);
        // The byte rate at offset 8 is passed over; plainHeader computes it from the other fields.
        f.blockAlign = le16 (body + 12);
        f.bitsPerSample = le16 (body + 14);

        if (tag == formatExtensible)
        {
            const auto validBits = le16 (body + 18);

            // The extension's 22 bytes follow the 18 before them, which makes 40. The GUID starts
            // at byte 24, so its tail is compared from byte 26.
            if (length < 40 || le16 (body + 16) < 22 ||
                std::memcmp (body + 26, extensibleGuidTail.data(), extensibleGuidTail.size()) != 0)
                return juce::Result::fail (name + " has an extensible format chunk that is not PCM or float");

            // Fewer valid bits than the container holds would be read as if all of them were valid.
            if (validBits != f.bitsPerSample)
                return juce::Result::fail (name + " has " + juce::String (validBits) + "-bit samples in " +
                                           juce::String (f.bitsPerSample) +
                                           "-bit containers, which the tool does not read exactly");

            // The GUID's first two bytes take the place of the extensible tag, so the tests below
            // serve both kinds of header.
            tag = le16 (body + 24);
        }

        const auto isPcm = tag == formatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16 ||
                                                f.bitsPerSample == 24 || f.bitsPerSample == 32);
        const auto isFloat = tag == formatFloat && f.bitsPerSample == 32;

        if (!isPcm && !isFloat)
            return juce::Result::fail (name + " holds " + juce::String (f.bitsPerSample) +
                                       "-bit samples of format " + juce::String (tag) +
                                       "; the tool reads 8, 16, 24 and 32-bit PCM and 32-bit float");

        if (f.channels < 1 || f.channels > 2)
            return juce::Result::fail (name + " has " + juce::String (f.channels) +
                                       " channels; the plug-in takes mono or stereo");

        // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes. Padded frames are refused, since the
        // frame size is what positions and lengths are computed from.
        if (f.blockAlign != f.channels * f.bitsPerSample / 8)
            return juce::Result::fail (name + " has frames of " + bytesText (f.blockAlign) + " where " +
                                       juce::String (f.channels) + " channels of " +
                                       juce::String (f.bitsPerSample) + " bits take " +
                                       bytesText ((juce::uint64) (f.channels * f.bitsPerSample / 8)));

        f.tag = tag;
        return juce::Result::ok();
    }

    juce::InputStream& stream;
    juce::String name;
    // A stream that reports an unknown length (-1) counts as empty, so its first readAt fails and
    // it is refused.
    juce::uint64 fileSize;
};

// A plain RF64 header (it carries 64-bit sizes) for the format and the audio alone.
juce::MemoryBlock plainHeader (const Layout& layout)
{
    const auto& f = layout.format;
    juce::MemoryOutputStream out;
    // 80 bytes: 12 for the RF64 head, 8 + 28 for ds64, 8 + 16 for the format and 8 for the data
    // chunk's header.
    constexpr int headerSize = 12 + 8 + 28 + 8 + 16 + 8;

    out.writeInt ((int) chunkId ("RF64"));
    // Written as 0xffffffff, which in RF64 sends the reader to ds64 for the real size; the data
    // chunk's size below does the same.
    out.writeInt (-1);
    out.writeInt ((int) chunkId ("WAVE"));
    out.writeInt ((int) chunkId ("ds64"));
    out.writeInt (28);
    // The first 8 bytes are left out, as in any RIFF size: 1000 bytes of audio give 72 + 1000 =
    // 1072.
    out.writeInt64 ((juce::int64) (headerSize - 8 + layout.dataLength));
    out.writeInt64 ((juce::int64) layout.dataLength);
    // The sample count is in frames: 1000 bytes in 4-byte frames are 250.
    out.writeInt64 ((juce::int64) (layout.dataLength / f.blockAlign));
    // The length of the table of further chunk sizes, of which there are none.
    out.writeInt (0);
    out.writeInt ((int) chunkId ("fmt "));
    out.writeInt (16);
    out.writeShort ((short) f.tag);
    out.writeShort ((short) f.channels);
    out.writeInt ((int) f.sampleRate);
    out.writeInt ((int) (f.sampleRate * f.blockAlign));
    out.writeShort ((short) f.blockAlign);
    out.writeShort ((short) f.bitsPerSample);
    out.writeInt ((int) chunkId ("data"));
    out.writeInt (-1);
    jassert (out.getDataSize() == (size_t) headerSize);
    return out.getMemoryBlock();
}
} // namespace

// The header above, then the file's audio bytes: what the framework's reader sees instead of the file.
class WavInput::DataView final : public juce::InputStream
{
public:
    DataView (std::unique_ptr<juce::InputStream> sourceStream, const Layout& layoutToShow)
        : source (std::move (sourceStream))
        , layout (layoutToShow)
        , header (plainHeader (layoutToShow))
    {
    }

    // Ends with the audio, so chunks behind it in the file cannot be reached through this stream.
    juce::int64 getTotalLength() override { return (juce::int64) (header.getSize() + layout.dataLength); }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Clamping keeps position between 0 and the total length, so the bytes left that read
        // computes are not negative.
        position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
        return true;
    }

    // One call may span both parts. At position 70 with 100 bytes wanted and enough audio, 10 come
    // from the 80-byte header and 90 from the source, starting at dataOffset.
    int read (void* destBuffer, int maxBytesToRead) override
    {
        auto* dest = static_cast<char*> (destBuffer);
        const auto wanted =
            (int) juce::jmin ((juce::int64) juce::jmax (0, maxBytesToRead), getTotalLength() - position);
        auto done = 0;
        const auto headerSize = (juce::int64) header.getSize();

        if (position < headerSize && wanted > 0)
        {
            const auto n = (int) juce::jmin ((juce::int64) wanted, headerSize - position);
            std::memcpy (dest, static_cast<const char*> (header.getData()) + position, (size_t) n);
            done += n;
            position += n;
        }

        if (done < wanted)
        {
            // position has moved past the header by now, so the difference is the offset into the
            // audio. The source is positioned for each read, which makes seeking in the view work
            // without further state.
            const auto offset = (juce::int64) layout.dataOffset + (position - headerSize);
            const auto got = source->setPosition (offset) ? source->read (dest + done, wanted - done) : 0;

            // Remembered because JUCE's WAV reader fills missing samples with silence and still
            // reports success. The flag is not cleared again, so after one short read later calls
            // of WavInput::read fail too.
            if (got < wanted - done)
                shortRead = true;

            // A failed read may return -1, which must not move the position backwards.
            const auto n = juce::jmax (0, got);
            done += n;
            position += n;
        }

        return done;
    }

    bool hadShortRead() const noexcept { return shortRead; }

private:
    std::unique_ptr<juce::InputStream> source;
    Layout layout;
    juce::MemoryBlock header;
    juce::int64 position = 0;
    bool shortRead = false;
};

WavInput::WavInput() = default;

WavInput::~WavInput() = default;

juce::Result WavInput::open (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    fileName = name;
    Layout layout;

    // The ChunkReader only borrows the stream and is gone after this statement, so the stream can
    // then be moved into the view.
    if (auto result = ChunkReader (*stream, name).read (layout); result.failed())
        return result;

    auto dataView = std::make_unique<DataView> (std::move (stream), layout);
    // Noted before release gives the view away. The reader owns it from then on, and with true as
    // the last argument JUCE deletes it if no reader can be made.
    auto* rawView = dataView.get();
    juce::WavAudioFormat wav;
    formatReader.reset (wav.createReaderFor (dataView.release(), true));

    // The view holds exactly what the reader knows how to read: a refusal now is a fault of this check.
    if (formatReader == nullptr ||
        formatReader->lengthInSamples != (juce::int64) (layout.dataLength / layout.format.blockAlign))
        return juce::Result::fail (name + " is not a WAV file that the tool can read");

    // Points at the stream that formatReader owns, so it is valid only as long as that reader is.
    view = rawView;
    return juce::Result::ok();
}

juce::Result WavInput::read (juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 position)
{
    // position counts frames in the file, and the buffer is filled from its start. With both flags
    // true a mono file is copied to both channels of a stereo buffer. The view is asked after the
    // read, as only that can set its flag.
    if (!formatReader->read (&buffer, 0, numSamples, position, true, true) || view->hadShortRead())
        return juce::Result::fail ("cannot read " + fileName +
                                   ": the file ended before its audio did, or could not be read");

    return juce::Result::ok();
}
