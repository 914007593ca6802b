/*
 * Takes a picture of a plug-in's editor while audio runs through the plug-in. run first checks the
 * files and settles the audio and its sample rate, then loads the plug-in, starts the feed and
 * opens the window. Once the editor has appeared, it places the pointer, lets the message loop run
 * and captures the pixels. The window, the feed and the host are shut down in that order before
 * the picture is written. Failures travel as juce::Result, and the first one ends the run.
 */
#include "SnapshotCommand.h"

#include "AudioFeed.h"
#include "OutputFile.h"
#include "tools/hosting/EditorWindow.h"
#include "tools/hosting/WavInput.h"

#include <filesystem>

namespace
{
constexpr int blockSize = 512;
constexpr int showTimeoutMs = 5000;
constexpr int pollIntervalMs = 10;
// The feed loops the file; more than the longest run is never read, whatever the file's length.
constexpr double longestInputSeconds = 65.0;

// getChildFile returns an absolute path unchanged and puts a relative one, such as out.png, under
// the working folder.
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

SnapshotCommand::SnapshotCommand (const CommandLine& commandLine, X11Display& displayToUse)
    : options (commandLine)
    , display (displayToUse)
{
}

juce::Result SnapshotCommand::run (std::ostream& out)
{
    auto result = checkFiles();

    if (result.wasOk())
        result = readInput();

    // Has to follow readInput, which may replace the default 44100 Hz by the file's own rate;
    // load, prepare and the feed must agree on it.
    if (result.wasOk())
        result = host.load (PluginHost::chooseBundle (options.pluginPath), sampleRate, blockSize);

    if (result.wasOk())
        result = host.prepare (sampleRate, blockSize);

    if (result.failed())
        return result;

    AudioFeed feed (host, audio, sampleRate, blockSize);
    feed.start();

    // Declared after the feed, so that an early return destroys the window first and the feed
    // second, while the host, a member, still exists.
    auto window = EditorWindow::open (host.instance(), { 0, 0 });

    if (window == nullptr)
        return juce::Result::fail (
            "the plug-in has no window (no editor), so there is nothing to take a snapshot of");

    if (result = waitUntilShown (*window); result.failed())
        return result;

    // Without a position the pointer is parked beside the window, so that wherever it was left nothing in
    // the picture answers it (hover line, cursor, the glow's mouse light).
    const auto pointer =
        options.mouse.value_or (window->getLocalBounds().getBottomRight() + juce::Point<int> (40, 40));
    // The position is relative to the window and is converted to the screen's. With none given, an
    // 800 x 600 window yields (840, 640), 40 pixels past its corner on both axes.
    display.movePointer (display.toScreen (window->nativeHandle(), pointer));

    // The editor's painting and timers run on this thread's message loop, so the wait has to
    // dispatch messages; a plain sleep would freeze the window.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (options.afterMs);

    // Measured after the wait, because the window follows the editor if that changes its size
    // meanwhile.
    const auto area = window->getLocalBounds();
    const auto picture = display.capture (window->nativeHandle(), area);

    // The editor has to go before its processor, and the feed has to stop before the host it plays
    // through is released.
    window.reset();
    feed.stop();
    host.release();

    if (!picture.isValid())
        return juce::Result::fail ("cannot read the window's pixels from the display");

    if (result = writePicture (picture); result.failed())
        return result;

    out << "wrote " << outputFile.getFileName() << ": " << area.getWidth() << " x " << area.getHeight()
        << " pixels after " << options.afterMs << " ms\n";
    return juce::Result::ok();
}

juce::Result SnapshotCommand::checkFiles()
{
    outputFile = resolve (options.files[0]);

    if (auto result = OutputFile::checkDestination (outputFile); result.failed())
        return result;

    // inputFile then stays a default File, which readInput takes as the request for the test
    // signal.
    if (options.inputPath.isEmpty())
        return juce::Result::ok();

    inputFile = resolve (options.inputPath);

    if (inputFile.isDirectory())
        return juce::Result::fail ("cannot read " + inputFile.getFullPathName() + ": it is a folder");

    if (!inputFile.existsAsFile())
        return juce::Result::fail ("cannot read " + inputFile.getFullPathName() + ": no such file");

    // Comparing paths misses a link that leads to the same file, so equivalent compares the files
    // themselves. With an error_code it answers false on failure instead of throwing.
    std::error_code error;
    const auto sameFile = inputFile == outputFile ||
                          (outputFile.existsAsFile() &&
                           std::filesystem::equivalent (inputFile.getFullPathName().toStdString(),
                                                        outputFile.getFullPathName().toStdString(), error));

    if (sameFile)
        return juce::Result::fail (options.files[0] +
                                   " is the input file itself; the picture needs another name");

    return juce::Result::ok();
}

juce::Result SnapshotCommand::readInput()
{
    if (inputFile == juce::File())
    {
        audio = AudioFeed::testSignal (sampleRate);
        return juce::Result::ok();
    }

    // A pipe or a device exists without being a folder and so passes checkFiles, but it has no
    // dependable length to read.
    if (!std::filesystem::is_regular_file (inputFile.getFullPathName().toStdString()))
        return juce::Result::fail ("cannot read " + inputFile.getFullPathName() +
                                   ": it is not a regular file");

    auto stream = std::make_unique<juce::FileInputStream> (inputFile);

    if (stream->failedToOpen())
        return juce::Result::fail ("cannot read " + inputFile.getFullPathName() + ": " +
                                   stream->getStatus().getErrorMessage());

    // The same checks as render's: the file is untrusted, and the framework's reader believes its sizes.
    WavInput input;

    if (auto result = input.open (std::move (stream), inputFile.getFullPathName()); result.failed())
        return result;

    const auto& reader = input.reader();

    if (reader.lengthInSamples <= 0)
        return juce::Result::fail (inputFile.getFullPathName() + " holds no audio");

    // The negated range would refuse a NaN too. The upper bound also keeps the length below within
    // an int: 65 s at 384000 Hz are 24,960,000 frames.
    if (!(reader.sampleRate >= 8000.0 && reader.sampleRate <= 384000.0))
        return juce::Result::fail (inputFile.getFullPathName() + " has a sample rate of " +
                                   juce::String (reader.sampleRate) + " Hz; 8000 to 384000 Hz are accepted");

    sampleRate = reader.sampleRate;
    // The smaller value is picked in 64 bits before narrowing, as a long file's frame count need
    // not fit an int.
    const auto length = static_cast<int> (std::min<juce::int64> (
        reader.lengthInSamples, static_cast<juce::int64> (longestInputSeconds * sampleRate)));

    audio.setSize (2, length);

    if (auto result = input.read (audio, length, 0); result.failed())
        return result;

    return juce::Result::ok();
}

juce::Result SnapshotCommand::waitUntilShown (EditorWindow& window)
{
    auto* messageManager = juce::MessageManager::getInstance();

    // Up to 500 rounds of 10 ms. The editor's bounds are read anew in each round, so a resize
    // during the wait is followed.
    for (int waited = 0; waited < showTimeoutMs; waited += pollIntervalMs)
    {
        if (window.nativeHandle() != nullptr &&
            display.embeddedWindowSizes (window.nativeHandle()).contains (window.editor().getLocalBounds()))
            return juce::Result::ok();

        messageManager->runDispatchLoopUntil (pollIntervalMs);
    }

    return juce::Result::fail ("the plug-in's window did not appear on the display within " +
                               juce::String (showTimeoutMs / 1000) + " s");
}

// Written under a hidden name beside OUT and renamed only once complete.
juce::Result SnapshotCommand::writePicture (const juce::Image& picture)
{
    OutputFile file (outputFile);

    if (auto result = file.open(); result.failed())
        return result;

    // The stream's scope ends with this statement, so it is destroyed before finish runs.
    if (auto stream = file.createStream())
        if (!juce::PNGImageFormat().writeImageToStream (picture, *stream))
            return juce::Result::fail ("cannot write " + outputFile.getFullPathName() +
                                       ": the picture could not be encoded");

    if (auto result = file.finish(); result.failed())
        return result;

    return file.commit();
}
