/*
 * Keeps what a render needs between its steps, namely the files, the reader, the plug-in host and
 * the level summary, as members that run and the private steps share.
 */
#pragma once

#include "CommandLine.h"
#include "LevelSummary.h"
#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <ostream>

class OutputFile;
class WavInput;
class WavOutput;

// Runs a WAV file through the plug-in as a DAW's offline render does and writes the result.
class RenderJob final
{
public:
    explicit RenderJob (const CommandLine& commandLine);
    // Defined where WavInput is a complete type, which the unique_ptr to a forward-declared class
    // needs for deletion.
    ~RenderJob();

    juce::Result run (std::ostream& out);

private:
    juce::Result checkFiles();
    juce::Result openInput();
    juce::Result setUpPlugin();
    juce::Result applyStateOptions();
    juce::Result render (WavOutput& output);
    juce::Result writeState (OutputFile& file);
    std::optional<LevelSummary::Zone> zone() const;

    // A reference, so the command line must outlive the job.
    const CommandLine& options;
    juce::File inputFile;
    juce::File outputFile;
    juce::File stateFile;
    juce::File saveStateFile;
    std::unique_ptr<WavInput> input;
    juce::AudioFormatReader* reader = nullptr;
    PluginHost host;
    int latency = 0;
    std::unique_ptr<LevelSummary> summary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderJob)
};
