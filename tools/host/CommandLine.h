#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

// The parsed arguments of one run of orvante-host.
class CommandLine final
{
public:
    enum class Command
    {
        help,
        info,
        render,
        snapshot
    };

    CommandLine() = default;

    // Reads the arguments after the program's name. A failure names the first argument that is wrong.
    juce::Result parse (const juce::StringArray& arguments);

    static juce::String usage();

    Command command = Command::help;
    juce::StringArray files;
    juce::String pluginPath;

    int blockSize = 512;
    std::optional<float> pushDb;
    std::optional<float> zoneWidthDb;
    std::optional<float> targetDb;
    juce::String statePath;
    juce::String saveStatePath;
    bool keepLatency = false;
    bool floatOutput = false;

    int afterMs = 1000;
    std::optional<juce::Point<int>> mouse;
    juce::String inputPath;

private:
    juce::Result parseCommand (const juce::String& word);
    juce::Result parseOption (const juce::String& option, const juce::StringArray& arguments, int& index);
    juce::Result checkFileCount() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandLine)
};
