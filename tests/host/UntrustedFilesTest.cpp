/*
 * Feeds the tool files that contradict themselves and destinations that cannot be written, and
 * checks that it stops with one line and leaves existing files alone. The helpers at the top build
 * WAV files byte by byte: formatBody() and pcm16() make chunk bodies, and riffFile() joins them
 * with sizes that are right unless a case overrides one. UntrustedFiles writes the bytes to disk
 * and runs the tool under a time-out, so a hang counts as a failure. Other tests check the
 * opposite: odd but consistent files must render exactly like a plain one.
 */
#include "HostToolRun.h"
#include "helpers/FolderTest.h"
#include "helpers/StateBlobs.h"
#include "helpers/TestSignals.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace hosttool;

namespace
{
// Every refusal here concerns a file and not the command line, so one exit code serves them all.
constexpr int failure = 1;

// Long enough for a loaded machine, far shorter than the minutes that the faults used to take.
constexpr int toolTimeoutMs = 30000;

// Takes ints so that values above 0x7f can be listed without a narrowing error; each is cut to one
// byte.
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
    {
        const auto c = static_cast<char> (v);
        block.append (&c, 1);
    }

    return block;
}

// writeShort stores the low byte first, as RIFF requires. Tags such as 0xfffe do not fit a signed
// short, but their 16 bits are kept.
void put16 (juce::MemoryOutputStream& out, int v)
{
    out.writeShort (static_cast<short> (v));
}

// Takes 64 bits so that sizes of 2 GB and more can be passed as positive numbers; the low 32 bits
// are stored, low byte first.
void put32 (juce::MemoryOutputStream& out, juce::int64 v)
{
    out.writeInt (static_cast<int> (static_cast<juce::uint32> (v)));
}

// One chunk as it will stand in the file. The declared length may differ from the body, which is
// how the tests make a header that lies.
struct Chunk
{
    // Exactly four bytes are written, so shorter names need trailing spaces, as in \"fmt \" and
    // \"cue \".
    const char* id;
    // Written as it is, with no pad byte added. For an odd chunk the caller puts the pad in the
    // body and declares one byte less.
    juce::MemoryBlock body;
    std::optional<juce::int64> declaredLength = {}; // the body's size when absent
};

// A RIFF file of the given chunks; its size field adds up unless one is given.
juce::MemoryBlock riffFile (const std::vector<Chunk>& chunks, std::optional<juce::int64> riffSize = {},
                            const char* magic = "RIFF")
{
    // The chunks are gathered first because the size of the whole comes before them in the file.
    juce::MemoryOutputStream body;

    for (const auto& chunk : chunks)
    {
        body.write (chunk.id, 4);
        put32 (body, chunk.declaredLength.value_or (static_cast<juce::int64> (chunk.body.getSize())));
        body.write (chunk.body.getData(), chunk.body.getSize());
    }

    juce::MemoryOutputStream file;
    file.write (magic, 4);
    // The size counts \"WAVE\" and the chunks but not the 8 bytes before them. A mono file of 1000
    // frames has 4 + 24 + 2008 = 2036 here and is 2044 bytes long.
    put32 (file, riffSize.value_or (static_cast<juce::int64> (4 + body.getDataSize())));
    file.write ("WAVE", 4);
    file.write (body.getData(), body.getDataSize());
    return file.getMemoryBlock();
}

juce::MemoryBlock formatBody (int tag, int channels, int sampleRate, int bits,
                              std::optional<int> blockAlign = {})
{
    juce::MemoryOutputStream out;
    // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame. The division rounds down, so 12-bit
    // mono would give 1; that case passes 2 itself.
    const auto align = blockAlign.value_or (channels * bits / 8);
    put16 (out, tag);
    put16 (out, channels);
    put32 (out, sampleRate);
    // Bytes per second follow from the frame size in use, so an overridden frame size still agrees
    // with this field.
    put32 (out, static_cast<juce::int64> (sampleRate) * align);
    put16 (out, align);
    put16 (out, bits);
    return out.getMemoryBlock();
}

// WAVE_FORMAT_EXTENSIBLE with the given valid bits and sub-format tag (1 PCM, 3 float).
juce::MemoryBlock extensibleFormatBody (int channels, int sampleRate, int bits, int validBits, int subFormat)
{
    juce::MemoryOutputStream out;
    // The 16 bytes of a plain format chunk come first, and their tag says that the real format
    // stands in the extension.
    const auto base = formatBody (0xfffe, channels, sampleRate, bits);
    out.write (base.getData(), base.getSize());
    // The extension's length: 2 bytes of valid bits, 4 of speaker mask and 16 of sub-format make
    // 22.
    put16 (out, 22);
    put16 (out, validBits);
    // The speaker mask: front centre for mono, front left and right otherwise.
    put32 (out, channels == 1 ? 4 : 3);
    put16 (out, subFormat);
    // The sub-format takes 16 bytes: the two of the tag above and these 14, which are the same for
    // PCM and float.
    const auto tail =
        bytesOf ({ 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 });
    out.write (tail.getData(), tail.getSize());
    return out.getMemoryBlock();
}

// numFrames of a 441 Hz tone at -12 dBFS, 16-bit.
juce::MemoryBlock pcm16 (int numFrames, int channels)
{
    juce::MemoryOutputStream out;

    // Frames are interleaved and all channels of a frame get the same value. A step of 0.0628
    // radians is about 441 Hz at 44100 Hz, and 8000 of 32768 is about -12 dB.
    for (int k = 0; k < numFrames; ++k)
        for (int c = 0; c < channels; ++c)
            put16 (out, static_cast<int> (8000.0 * std::sin (0.0628 * k)));

    return out.getMemoryBlock();
}

// The reference form: a 44-byte header and then the audio, with sizes that add up.
juce::MemoryBlock plainWav (int numFrames, int channels = 1)
{
    return riffFile (
        { { "fmt ", formatBody (1, channels, 44100, 16) }, { "data", pcm16 (numFrames, channels) } });
}

// Works on its own copy and leaves the header as it was, so the result declares more bytes than it
// has.
juce::MemoryBlock cut (juce::MemoryBlock block, size_t size)
{
    block.setSize (size);
    return block;
}

// The same audio as plainWav in an RF64 file.
juce::MemoryBlock rf64Wav (int numFrames)
{
    const auto audio = pcm16 (numFrames, 1);
    const auto format = formatBody (1, 1, 44100, 16);
    juce::MemoryOutputStream ds64;
    // The true RIFF size, counted as in riffFile(): \"WAVE\", then each chunk with its 8-byte
    // header, where 28 is the length of the ds64 body. For 3000 frames that is 4 + 36 + 24 + 6008
    // = 6072.
    ds64.writeInt64 (static_cast<juce::int64> (4 + 8 + 28 + 8 + format.getSize() + 8 + audio.getSize()));
    ds64.writeInt64 (static_cast<juce::int64> (audio.getSize()));
    ds64.writeInt64 (numFrames);
    // The number of entries in the table of further chunk sizes; none follow.
    put32 (ds64, 0);
    // In RF64 a 32-bit size of 0xffffffff means that the real one is in the ds64 chunk, which
    // therefore has to come first.
    return riffFile ({ { "ds64", ds64.getMemoryBlock() }, { "fmt ", format }, { "data", audio, 0xffffffff } },
                     0xffffffff, "RF64");
}

class UntrustedFiles : public FolderTest
{
protected:
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // Writes raw bytes, unlike wavfiles::write, which can produce only well-formed files. Using a
    // name again replaces the old content.
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto f = file (name);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }

    // The tool's hidden temporary files start with a full stop.
    int hiddenFiles() const { return folder.getNumberOfChildFiles (juce::File::findFiles, ".*"); }

    // A run that must fail with one line naming the reason.
    void expectRefused (const juce::StringArray& arguments, const juce::String& reason,
                        testprocess::Options options = { toolTimeoutMs, 0 })
    {
        // In the options the time-out comes first and then the limit on file size, where 0 sets
        // none. The time-out turns endless reading or waiting into a failed test.
        const auto run = runTool (arguments, true, options);
        const auto message = run.text.trim();

        EXPECT_EQ (run.exitCode, failure);
        EXPECT_TRUE (message.startsWith ("orvante-host: ")) << message;
        EXPECT_TRUE (message.contains (reason)) << message;
        EXPECT_FALSE (message.containsChar ('\n')) << message;
    }
};

} // namespace

TEST_F (UntrustedFiles, WavFilesWhoseSizesOrFormatDoNotAddUpAreRefused)
{
    // Shared by most of the cases, so that each differs from a good file in the part its name
    // tells.
    const auto format = formatBody (1, 1, 44100, 16);
    const auto tenFrames = pcm16 (10, 1);

    // Four bytes inside the RIFF chunk after the last chunk: half a chunk header.
    auto strayBytesAtTheEnd = riffFile ({ { "fmt ", format }, { "data", tenFrames } });
    // The file grows from 64 to 68 bytes.
    strayBytesAtTheEnd.append ("LIST", 4);
    // The RIFF size is raised from 56 to 60 to take in the stray bytes; otherwise they would lie
    // after the RIFF chunk, where extra bytes are allowed.
    const auto riffSize = static_cast<juce::uint32> (strayBytesAtTheEnd.getSize() - 8);
    // The size field is at offset 4. The number is copied in the machine's byte order, which is
    // that of RIFF on a little-endian machine.
    strayBytesAtTheEnd.copyFrom (&riffSize, 4, 4);

    // Lengths are chosen so that the fault under test is the one reported. The 20-bit case has 30
    // bytes, ten whole frames of 3 bytes, and the 64-bit case 80 bytes, ten frames of 8. The
    // stereo case with 6 bytes of data is one and a half frames of 4. The frame size of 6
    // contradicts two channels of 16 bits, which need 4.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    } cases[] = {
        // An 88-byte file whose smpl chunk declares about 4 GB: the reader allocated and read for minutes.
        { "smpl chunk of about 4 GB in 88 bytes",
          riffFile ({ { "fmt ", format }, { "smpl", juce::MemoryBlock (44, true), 0xfffffff0 } }),
          "'smpl' chunk declares 4294967280 bytes" },
        // A 48-byte file declaring 2 GB of audio: rendered as gigabytes of silence.
        { "data chunk of 2 GB in 48 bytes",
          riffFile ({ { "fmt ", format }, { "data", juce::MemoryBlock (4, true), 0x80000000 } }),
          "'data' chunk declares 2147483648 bytes" },
        { "file cut short", cut (plainWav (1000), 1000), "is cut short: its header declares 2044 bytes" },
        { "data chunk longer than the file, RIFF size adjusted",
          riffFile ({ { "fmt ", format }, { "data", tenFrames, 2000 } }),
          "'data' chunk declares 2000 bytes" },
        { "12-bit samples", riffFile ({ { "fmt ", formatBody (1, 1, 44100, 12, 2) }, { "data", tenFrames } }),
          "12-bit samples" },
        { "20 valid bits in 24-bit containers",
          riffFile ({ { "fmt ", extensibleFormatBody (1, 44100, 24, 20, 1) },
                      { "data", juce::MemoryBlock (30, true) } }),
          "20-bit samples in 24-bit containers" },
        { "64-bit float",
          riffFile ({ { "fmt ", formatBody (3, 1, 44100, 64) }, { "data", juce::MemoryBlock (80, true) } }),
          "64-bit samples of format 3" },
        { "A-law",
          riffFile ({ { "fmt ", formatBody (6, 1, 44100, 8) }, { "data", juce::MemoryBlock (10, true) } }),
          "of format 6" },
        { "frame size that does not add up",
          riffFile (
              { { "fmt ", formatBody (1, 2, 44100, 16, 6) }, { "data", juce::MemoryBlock (12, true) } }),
          "frames of 6 bytes" },
        { "data that is no whole number of frames",
          riffFile ({ { "fmt ", formatBody (1, 2, 44100, 16) }, { "data", juce::MemoryBlock (6, true) } }),
          "no whole number of 4-byte frames" },
        { "three channels",
          riffFile ({ { "fmt ", formatBody (1, 3, 44100, 16) }, { "data", pcm16 (10, 3) } }),
          "has 3 channels" },
        { "audio before the format", riffFile ({ { "data", tenFrames }, { "fmt ", format } }),
          "audio before its format chunk" },
        { "no data chunk", riffFile ({ { "fmt ", format } }), "has no data chunk" },
        { "two data chunks", riffFile ({ { "fmt ", format }, { "data", tenFrames }, { "data", tenFrames } }),
          "more than one data chunk" },
        { "format chunk too short",
          riffFile ({ { "fmt ", juce::MemoryBlock (12, true) }, { "data", tenFrames } }),
          "format chunk that is too short" },
        { "chunk header cut off", strayBytesAtTheEnd, "ends inside a chunk header" },
        { "RF64 without ds64", riffFile ({ { "fmt ", format }, { "data", tenFrames } }, 0xffffffff, "RF64"),
          "without a valid ds64 chunk" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case uses the same input name, so the trace above is what tells them apart in a
        // failure.
        const auto in = write ("in.wav", c.bytes);
        expectRefused ({ "render", in.getFullPathName(), path ("out.wav") }, c.reason);
        EXPECT_FALSE (file ("out.wav").exists());
    }

    EXPECT_EQ (hiddenFiles(), 0);
}

TEST_F (UntrustedFiles, InputThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    // Opening a FIFO to read normally blocks until someone opens it to write, which nobody does
    // here. The tool has to find out the file type without such an open, or the time-out ends it.
    ASSERT_EQ (::mkfifo (path ("fifo.wav").toRawUTF8(), 0600), 0);
    expectRefused ({ "render", path ("fifo.wav"), path ("out.wav") }, "it is not a regular file");

    // A good input this time, so that the state file is the only thing to refuse.
    write ("in.wav", plainWav (100));
    expectRefused ({ "render", path ("in.wav"), path ("out.wav"), "--state", path ("fifo.wav") },
                   "it is not a regular file");
    EXPECT_FALSE (file ("out.wav").exists());
}

// The counterpart of the refusals: these files are unusual but their chunk sizes add up, so a
// check that is too strict fails here. Each must give the same output, byte for byte, as the plain
// file.
TEST_F (UntrustedFiles, WavFilesThatAddUpRenderTheirAudioWhateverElseTheyCarry)
{
    constexpr int frames = 3000;
    const auto format = formatBody (1, 1, 44100, 16);
    const auto audio = pcm16 (frames, 1);

    // Metadata that the framework's reader parses with too much trust: a sample-loop count far beyond the
    // chunk, label sub-chunks shorter than their own header (each used to mean a read to the end of the
    // file), a cue count beyond the chunk.
    juce::MemoryOutputStream smpl;
    // The loop count sits 28 bytes into the smpl chunk. It claims a million loops, but the chunk
    // ends after 36 bytes with no loop record in it.
    smpl.write (juce::MemoryBlock (28, true).getData(), 28);
    put32 (smpl, 1000000);
    put32 (smpl, 0);
    juce::MemoryOutputStream adtl;
    adtl.write ("adtl", 4);

    for (int i = 0; i < 200; ++i)
    {
        adtl.write ("labl", 4);
        // A label needs at least a 4-byte cue number, so a length of 0 is too short. The 200
        // headers make a list of 4 + 1600 bytes whose own size is right.
        put32 (adtl, 0);
    }

    juce::MemoryOutputStream cue;
    // Claims 5000 cue points, and the chunk ends right after the count.
    put32 (cue, 5000);

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "with metadata chunks", riffFile ({ { "fmt ", format },
                                              { "smpl", smpl.getMemoryBlock() },
                                              { "LIST", adtl.getMemoryBlock() },
                                              { "cue ", cue.getMemoryBlock() },
                                              { "data", audio } }) },
        { "with an odd chunk and its pad byte",
          riffFile ({ { "fmt ", format }, { "junk", bytesOf ({ 1, 2, 3, 0 }), 3 }, { "data", audio } }) },
        { "with bytes after the RIFF chunk",
          [&]
          {
              // The appended bytes are not counted in the RIFF size, so they lie outside the
              // chunk.
              auto bytes = plainWav (frames);
              bytes.append ("ID3 tag", 7);
              return bytes;
          }() },
        { "in 16-bit extensible form",
          riffFile ({ { "fmt ", extensibleFormatBody (1, 44100, 16, 16, 1) }, { "data", audio } }) },
        { "as RF64", rf64Wav (frames) },
    };

    // The same samples without any extras; its render is the reference for all the cases.
    write ("plain.wav", plainWav (frames));
    const auto reference = runTool ({ "render", path ("plain.wav"), path ("plain-out.wav"), "--float" });
    ASSERT_EQ (reference.exitCode, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = write ("in.wav", c.bytes);
        const auto run = runTool ({ "render", in.getFullPathName(), path ("out.wav"), "--float" }, true,
                                  { toolTimeoutMs, 0 });
        // Has to stop the test: after a failed run, out.wav would still be the previous case's and
        // the comparison would pass.
        ASSERT_EQ (run.exitCode, 0) << run.text;
        EXPECT_TRUE (file ("out.wav").hasIdenticalContentTo (file ("plain-out.wav")));
    }
}

TEST_F (UntrustedFiles, StateThatThePlugInWouldRefuseStopsTheRender)
{
    write ("in.wav", plainWav (2000));
    juce::String deep;

    // The elements are never closed. The depth is what counts, since a parser that recurses once
    // per level could run out of stack.
    for (int i = 0; i < 20000; ++i)
        deep << "<a>";

    auto invalidUtf8 = stateblobs::envelope ("<PARAMETERS>");
    // The text starts 8 bytes into the envelope and index 11 is its last character, the closing
    // bracket. 0xf0 opens a four-byte UTF-8 sequence, which cannot be complete at the end of the
    // text.
    static_cast<char*> (invalidUtf8.getData())[8 + 11] = static_cast<char> (0xf0);

    // The state of the other plug-in has a usable referenceDb, so only the name of its root
    // element gives it away.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    } cases[] = {
        // The framework's XML reader never returned on this one.
        { "the 18-byte state around a processing instruction",
          bytesOf ({ 0x56, 0x43, 0x32, 0x21, 0x09, 0x00, 0x00, 0x00, 0x3c, 0x50, 0x3e, 0x20, 0x3c, 0x3f, 0x3f,
                     0x3e, 0x45, 0x00 }),
          "is not a saved state of the plug-in: an element without a name" },
        { "a byte that is not UTF-8", invalidUtf8, "not valid UTF-8" },
        { "20000 nested elements", stateblobs::envelope (stateblobs::withDeclaration ("<PARAMETERS>" + deep)),
          "nested too deeply" },
        { "length field beyond the data", stateblobs::envelopeWithLength ("<PARAMETERS/>", 1000),
          "declares more text than it holds" },
        { "another plug-in's state",
          stateblobs::envelope (stateblobs::withDeclaration ("<STATE referenceDb=\"-20\"/>")),
          "it is the state of something else (its root element is <STATE>" },
        { "a file far larger than any state", juce::MemoryBlock (200000, true), "it is larger than" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The input is valid throughout, so the state is the only cause of a refusal.
        const auto state = write ("state.bin", c.bytes);
        expectRefused ({ "render", path ("in.wav"), path ("out.wav"), "--state", state.getFullPathName() },
                       c.reason);
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

TEST_F (UntrustedFiles, FullDiskLeavesTheOldOutputAndNothingElse)
{
    // A file size limit on the tool's process stands in for a full disk: its writes fail as they would
    // there (with EFBIG instead of ENOSPC), and no privilege is needed.
    write ("in.wav", plainWav (44100));
    const auto out = file ("out.wav");
    out.replaceWithText ("the previous render");
    const auto state = file ("state.bin");
    state.replaceWithText ("the previous state");

    // The render of 44100 frames is 24-bit stereo, at least 264600 bytes, so even the largest
    // limit stops it. The limits make the writing fail at different points, from near the start to
    // well into the audio.
    for (const auto limit : { 100, 4096, 70000, 200000 })
    {
        SCOPED_TRACE (testing::Message() << "file size limit " << limit << " bytes");
        expectRefused (
            { "render", path ("in.wav"), out.getFullPathName(), "--save-state", state.getFullPathName() },
            "File too large", { toolTimeoutMs, limit });

        // The old files can survive only if the new content is completed elsewhere before it takes
        // their place.
        EXPECT_EQ (out.loadFileAsString(), "the previous render");
        EXPECT_EQ (state.loadFileAsString(), "the previous state");
        EXPECT_EQ (hiddenFiles(), 0);
    }

    // With room enough, the same run replaces both.
    const auto run = runTool (
        { "render", path ("in.wav"), out.getFullPathName(), "--save-state", state.getFullPathName() });
    // Shows that the limit caused the refusals above, since the command is the same.
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (wavfiles::read (out).has_value());
    juce::MemoryBlock saved;
    ASSERT_TRUE (state.loadFileAsData (saved));
    // No --target was given, so the saved state holds the default.
    EXPECT_TRUE (stateblobs::text (saved).contains ("referenceDb=\"-31.0\"")) << stateblobs::text (saved);
    EXPECT_EQ (hiddenFiles(), 0);
}

TEST_F (UntrustedFiles, OutputThatIsNoWritableRegularFileIsRefused)
{
    write ("in.wav", plainWav (2000));
    ASSERT_EQ (::mkfifo (path ("fifo.wav").toRawUTF8(), 0600), 0);

    // As root the device is a private null device, so a broken check could replace only that; otherwise
    // /dev/null itself, which a user cannot replace anyway.
    auto device = file ("null-device");
    // Creating a device node needs privilege. Device 1, 3 is the null device on Linux.
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        device = juce::File ("/dev/null");

    file ("read-only.wav").replaceWithText ("keep me");
    // Replacing a file by renaming needs write permission only on its folder, so the mode alone
    // does not protect this one; the tool has to look at it.
    ASSERT_EQ (::chmod (path ("read-only.wav").toRawUTF8(), 0444), 0);
    // nothing.wav is never created, so the link leads nowhere.
    ASSERT_TRUE (file ("nothing.wav").createSymbolicLink (file ("dangling.wav"), true));
    file ("folder").createDirectory();
    ASSERT_TRUE (file ("folder").createSymbolicLink (file ("folder-link.wav"), true));

    const struct
    {
        juce::String out;
        const char* reason;
    } cases[] = {
        { path ("fifo.wav"), "it is a FIFO" },
        { device.getFullPathName(), "it is a device" },
        { path ("read-only.wav"), "it is read-only" },
        { path ("dangling.wav"), "it is a symbolic link to nothing" },
        { path ("folder-link.wav"), "it is a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.out);
        // Each destination is tried as the audio output and then as the state output, where
        // out.wav itself would be a good place to write.
        expectRefused ({ "render", path ("in.wav"), c.out }, c.reason);
        expectRefused ({ "render", path ("in.wav"), path ("out.wav"), "--save-state", c.out }, c.reason);
    }

    // The types are read again because a rename over the FIFO or the device would have left a
    // regular file under its name.
    struct stat info;
    ASSERT_EQ (::stat (path ("fifo.wav").toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    ASSERT_EQ (::stat (device.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISCHR (info.st_mode));
    EXPECT_EQ (file ("read-only.wav").loadFileAsString(), "keep me");
    // When only the state's destination is bad, the audio must not be left behind either.
    EXPECT_FALSE (file ("out.wav").exists());
    EXPECT_EQ (hiddenFiles(), 0);
}

TEST_F (UntrustedFiles, SymbolicLinkIsWrittenThroughToItsTarget)
{
    write ("in.wav", plainWav (2000));
    // The target is in another folder than the link, so the test can tell where the new file was
    // put.
    file ("renders").createDirectory();
    const auto target = file ("renders/take.wav");
    target.replaceWithText ("the previous render");
    ASSERT_TRUE (target.createSymbolicLink (file ("link.wav"), true));

    const auto run = runTool ({ "render", path ("in.wav"), path ("link.wav") }, true);
    ASSERT_EQ (run.exitCode, 0) << run.text;

    // Renaming a finished file onto the link's own path would replace the link and leave the old
    // render in its target.
    EXPECT_TRUE (file ("link.wav").isSymbolicLink());
    EXPECT_EQ (file ("link.wav").getLinkedTarget(), target);
    const auto written = wavfiles::read (target);
    ASSERT_TRUE (written.has_value());
    // As many samples as the input has, so the old text is gone and the render is complete.
    EXPECT_EQ (written->buffer.getNumSamples(), 2000);
    // Only take.wav may be there. Hidden files are counted too, so a temporary file left beside
    // the target would show.
    EXPECT_EQ (file ("renders").getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}
