/*
 * Renders one audio file through the plug-in into a WAV file and, on request, saves the plug-in's
 * state to a second file. run checks the paths, opens the input, sets up the plug-in, then feeds
 * the audio through in blocks; the first failure ends the job with its message. The steps share
 * members: openInput sets reader, setUpPlugin needs its sample rate and sets latency, render needs
 * both and fills summary. The output files are finished before they are renamed into place, and
 * the summary is printed last.
 */
#include "RenderJob.h"

#include "OutputFile.h"
#include "ProgressBar.h"
#include "StateBlob.h"
#include "WavOutput.h"
#include "tools/hosting/WavInput.h"

#include "engine/StateTextCheck.h"

#include <filesystem>

namespace
{
// Files longer than this get a progress bar.
constexpr double progressAfterSeconds = 5.0;

// An empty path gives an empty File, which later stands for an option that was not given; a
// relative one starts at the working directory.
juce::File resolve (const juce::String& path)
{
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Compares what the paths lead to, through links and "..", also for a file that does not exist yet.
bool sameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path pathA (a.getFullPathName().toStdString());
    const fs::path pathB (b.getFullPathName().toStdString());

    if (fs::exists (pathA, error) && fs::exists (pathB, error))
        return fs::equivalent (pathA, pathB, error);

    // A new file has no identity to compare, so the paths are compared instead: the part that
    // exists is resolved and the rest tidied up. With b a plain folder, /a/b/../out.wav and
    // /a/out.wav both become /a/out.wav.
    const auto canonicalA = fs::weakly_canonical (pathA, error);
    const auto canonicalB = fs::weakly_canonical (pathB, error);
    return !error && canonicalA == canonicalB;
}

juce::Result checkReadable (const juce::File& file, const juce::String& what)
{
    if (file.isDirectory())
        return juce::Result::fail ("cannot read " + what + file.getFullPathName() + ": it is a folder");

    if (!file.existsAsFile())
        return juce::Result::fail ("cannot read " + what + file.getFullPathName() + ": no such file");

    // A FIFO or a device would block the open or never end.
    if (!std::filesystem::is_regular_file (file.getFullPathName().toStdString()))
        return juce::Result::fail ("cannot read " + what + file.getFullPathName() +
                                   ": it is not a regular file");

    return juce::Result::ok();
}

// A saved state is the plug-in's XML envelope plus the wrapper's short trailer: a file much larger than the
// largest text the plug-in takes cannot be one, and is not read into memory.
constexpr juce::int64 maximumStateFileBytes = (juce::int64) orvante::StateTextLimits::maximumBytes + 65536;

juce::Result readState (const juce::File& file, juce::MemoryBlock& state)
{
    const auto name = file.getFullPathName();

    if (file.getSize() > maximumStateFileBytes)
        return juce::Result::fail (name + " is not a saved state of the plug-in: it is larger than " +
                                   juce::String (maximumStateFileBytes) + " bytes");

    if (!file.loadFileAsData (state))
        return juce::Result::fail ("cannot read the state " + name);

    // The same check as the plug-in's own restore, so a state that the plug-in would ignore is not taken
    // for one that it used.
    if (auto result = StateBlob::check (state); result.failed())
        return juce::Result::fail (name +
                                   " is not a saved state of the plug-in: " + result.getErrorMessage());

    return juce::Result::ok();
}
} // namespace

RenderJob::RenderJob (const CommandLine& commandLine)
    : options (commandLine)
{
}

RenderJob::~RenderJob() = default;

juce::Result RenderJob::run (std::ostream& out)
{
    auto result = checkFiles();

    if (result.wasOk())
        result = openInput();

    if (result.wasOk())
        result = setUpPlugin();

    if (result.failed())
        return result;

    // Both files are written under hidden names and renamed only when everything has succeeded.
    WavOutput output (outputFile);
    std::optional<OutputFile> stateOutput;

    if (saveStateFile != juce::File())
        stateOutput.emplace (saveStateFile);

    result = render (output);

    if (result.wasOk())
        result = output.finish();

    // The state is taken after the whole render, and both files are finished before either is
    // renamed, so a full disk while writing the second leaves both destinations as they were.
    if (result.wasOk() && stateOutput.has_value())
        result = writeState (*stateOutput);

    if (result.wasOk())
        result = output.commit();

    if (result.wasOk() && stateOutput.has_value())
        result = stateOutput->commit();

    if (result.failed())
        return result;

    // The length is the input's: 441000 samples at 44100 Hz print as 10.00 s, also when the kept
    // latency makes the output longer.
    const auto seconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
    out << "rendered " << inputFile.getFileName() << " to " << outputFile.getFileName() << ": "
        << juce::String (seconds, 2) << " s at " << juce::String (reader->sampleRate, 0) << " Hz, "
        << reader->numChannels << (reader->numChannels == 1 ? " channel" : " channels") << ", block "
        << options.blockSize << ", latency " << latency << " samples "
        << (options.keepLatency ? "kept" : "removed") << "\n";
    summary->print (out, zone());
    return juce::Result::ok();
}

juce::Result RenderJob::checkFiles()
{
    inputFile = resolve (options.files[0]);
    outputFile = resolve (options.files[1]);
    stateFile = resolve (options.statePath);
    saveStateFile = resolve (options.saveStatePath);

    if (auto result = checkReadable (inputFile, {}); result.failed())
        return result;

    if (sameFile (inputFile, outputFile))
        return juce::Result::fail (options.files[1] +
                                   " is the input file itself; the output needs another name");

    if (auto result = OutputFile::checkDestination (outputFile); result.failed())
        return result;

    if (stateFile != juce::File())
        if (auto result = checkReadable (stateFile, "the state "); result.failed())
            return result;

    // The state to save may go to the same file as the state to restore: that one is read into
    // memory before the render and replaced at the end.
    if (saveStateFile != juce::File())
    {
        if (sameFile (saveStateFile, inputFile) || sameFile (saveStateFile, outputFile))
            return juce::Result::fail ("--save-state " + options.saveStatePath +
                                       " would overwrite the input or the output");

        if (auto result = OutputFile::checkDestination (saveStateFile); result.failed())
            return result;
    }

    return juce::Result::ok();
}

juce::Result RenderJob::openInput()
{
    auto stream = std::make_unique<juce::FileInputStream> (inputFile);

    if (stream->failedToOpen())
        return juce::Result::fail ("cannot read " + inputFile.getFullPathName() + ": " +
                                   stream->getStatus().getErrorMessage());

    input = std::make_unique<WavInput>();

    if (auto result = input->open (std::move (stream), inputFile.getFullPathName()); result.failed())
        return result;

    // A plain pointer to what input provides, so input must stay in place while reader is in use.
    reader = &input->reader();

    if (reader->lengthInSamples <= 0)
        return juce::Result::fail (inputFile.getFullPathName() + " holds no audio");

    // Written as a negated range so that a rate that is not a number is refused too: each
    // comparison with NaN is false.
    if (!(reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
        return juce::Result::fail (inputFile.getFullPathName() + " has a sample rate of " +
                                   juce::String (reader->sampleRate) + " Hz; 8000 to 384000 Hz are accepted");

    return juce::Result::ok();
}

juce::Result RenderJob::setUpPlugin()
{
    const auto sampleRate = reader->sampleRate;
    auto result = host.load (PluginHost::chooseBundle (options.pluginPath), sampleRate, options.blockSize);

    // A state restores the parameters too, so it comes before the parameters that the options set.
    if (result.wasOk())
        result = applyStateOptions();

    if (result.wasOk() && options.pushDb.has_value())
        result = host.setParameterDb (pushRange, *options.pushDb);

    if (result.wasOk() && options.zoneWidthDb.has_value())
        result = host.setParameterDb (zoneWidthRange, *options.zoneWidthDb);

    // Activation comes last, when state and parameters have been set, and the latency is asked
    // after it, since a processor may settle its delay only then.
    if (result.wasOk())
        result = host.prepare (sampleRate, options.blockSize);

    if (result.wasOk())
        latency = host.latencySamples();

    return result;
}

juce::Result RenderJob::applyStateOptions()
{
    if (stateFile != juce::File())
    {
        juce::MemoryBlock state;

        if (auto result = readState (stateFile, state); result.failed())
            return result;

        host.restoreComponentState (state);
    }

    // The edit starts from the state the plug-in has now, so it goes on top of what a state file
    // has just restored. With both options given, --target wins over the level in the file.
    if (options.targetDb.has_value())
    {
        // The target level is no host parameter: a host can set it only by restoring an edited state.
        auto blob = StateBlob::parse (host.componentState());

        if (!blob.has_value())
            return juce::Result::fail ("the plug-in's saved state holds no XML, so --target cannot be set");

        blob->setReferenceDb (*options.targetDb);
        host.restoreComponentState (blob->toMemoryBlock());
    }

    return juce::Result::ok();
}

juce::Result RenderJob::render (WavOutput& output)
{
    if (auto result = output.open (reader->sampleRate, 2, options.floatOutput); result.failed())
        return result;

    const auto inputLength = reader->lengthInSamples;
    // The input is followed by as much silence as the latency, so its last samples come out too.
    const auto fedLength = inputLength + latency;
    // Example without keepLatency: 1000 samples in, latency 100, blocks of 512. fedLength is 1100,
    // and samples 100 to 1099 of what comes out are kept. The first block keeps 412 from offset
    // 100, the second keeps all 512, the third has 76 samples and keeps them all: 412 + 512 + 76 =
    // 1000. With keepLatency nothing is dropped and 1100 samples are written.
    const juce::int64 dropped = options.keepLatency ? 0 : latency;
    const auto outputLength = options.keepLatency ? fedLength : inputLength;

    summary = std::make_unique<LevelSummary> (reader->sampleRate);
    ProgressBar progress (fedLength,
                          static_cast<double> (inputLength) / reader->sampleRate > progressAfterSeconds);
    juce::AudioBuffer<float> buffer (2, options.blockSize);

    for (juce::int64 position = 0; position < fedLength;)
    {
        const auto numSamples =
            static_cast<int> (std::min<juce::int64> (options.blockSize, fedLength - position));
        // Falls to 0 once the input is used up: in the example above the block at 512 takes 488
        // samples from the file, and the one at 1024 takes none, as 1000 - 1024 is clamped.
        const auto fromFile =
            static_cast<int> (std::clamp<juce::int64> (inputLength - position, 0, numSamples));

        buffer.setSize (2, numSamples, false, false, true);
        // process leaves its output in this buffer, so without the clear old output would be fed
        // in where silence belongs.
        buffer.clear();

        // The reader copies a mono file's one channel into both.
        if (fromFile > 0)
            if (auto result = input->read (buffer, fromFile, position); result.failed())
                return result;

        // Measured before process, which overwrites the input in place.
        summary->addInput (buffer, 0, fromFile);
        host.process (buffer);

        const auto keepFrom = std::max (position, dropped);
        const auto keepTo = std::min (position + numSamples, dropped + outputLength);

        // With a latency longer than a block, the first blocks hold nothing to keep: at 1000
        // samples of latency the block from 0 to 512 gives keepFrom 1000 and keepTo 512.
        if (keepTo > keepFrom)
        {
            const auto start = static_cast<int> (keepFrom - position);
            const auto count = static_cast<int> (keepTo - keepFrom);

            if (auto result = output.write (buffer, start, count); result.failed())
                return result;

            summary->addOutput (buffer, start, count);
        }

        position += numSamples;
        progress.update (position);
    }

    // An early return above skips these two calls; the destructors of ProgressBar and PluginHost
    // then make them.
    progress.finish();
    host.release();
    return juce::Result::ok();
}

juce::Result RenderJob::writeState (OutputFile& file)
{
    const auto state = host.componentState();

    // An empty file would pass for a state that restores nothing.
    if (state.isEmpty())
        return juce::Result::fail ("cannot write " + saveStateFile.getFullPathName() +
                                   ": the plug-in's state could not be read back from the host");

    if (auto result = file.open(); result.failed())
        return result;

    // The stream lives just for this if, so its destructor has flushed the buffer before finish
    // runs. The result of write can be ignored, because the file keeps the failure and finish
    // returns it.
    if (auto stream = file.createStream())
        stream->write (state.getData(), state.getSize());

    return file.finish();
}

// Empty when the state cannot be parsed or holds no target level; print then gets no zone. Called
// after the render, so the values are those the plug-in ended with.
std::optional<LevelSummary::Zone> RenderJob::zone() const
{
    const auto blob = StateBlob::parse (host.componentState());
    const auto targetDb = blob.has_value() ? blob->referenceDb() : std::nullopt;

    if (!targetDb.has_value())
        return std::nullopt;

    return LevelSummary::Zone { *targetDb, host.parameterDb (zoneWidthRange), host.parameterDb (pushRange) };
}
