#pragma once

#include "CommandLine.h"
#include "PluginHost.h"
#include "tools/hosting/X11Display.h"

#include <ostream>

class EditorWindow;

// Opens the plug-in's own window as a DAW does, plays audio through the plug-in meanwhile, moves the
// mouse when asked, lets the window run for a while and writes its pixels to a PNG file.
class SnapshotCommand final
{
public:
    SnapshotCommand (const CommandLine& commandLine, X11Display& display);

    juce::Result run (std::ostream& out);

private:
    juce::Result checkFiles();
    juce::Result readInput();
    juce::Result waitUntilShown (EditorWindow& window);
    juce::Result writePicture (const juce::Image& picture);

    const CommandLine& options;
    juce::File outputFile;
    juce::File inputFile;
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    X11Display& display;
    PluginHost host;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotCommand)
};
