#pragma once

#include "MeterZone.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvanteAudioProcessor;
class OrvanteAudioProcessorEditor;

// The vertical meter between the wheels. Its centre line is the target level; it draws a faded bar for the
// input level and a bold bar for the output level, each from the centre line to the level, and the zone
// bracket: two lines at the target plus and minus half the zone width, whose handles drag the width.
class VocalZoneMeter final : public juce::Component
{
public:
    explicit VocalZoneMeter (OrvanteAudioProcessor& processor);
    ~VocalZoneMeter() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void setLevel (float levelDb);

    // The bracket's scale (33 dB per meter height) and the bars' scale (30 dB, as the target wheel's),
    // both with the target level at the vertical centre.
    float dbToY (float db) const;
    float yToDb (float y) const;
    float levelToY (float db) const;

    OrvanteAudioProcessor& audioProcessor;
    OrvanteAudioProcessorEditor* editor = nullptr;
    float currentLevelDb = -60.0f;
    float paintedLevelDb = -60.0f;
    float meterFade = 0.0f;
    MeterZone dragMode = MeterZone::none;
    MeterZone hoverZone = MeterZone::none;
    juce::Image bracketHandleImage;

private:
    float zoneWidthDb() const;
    MeterZone lineNear (float y) const;
    void fadeStep (float inputLevelDb);
    void paintBars (juce::Graphics& g, float inputLevelDb);
    void paintHandle (juce::Graphics& g, float lineY);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VocalZoneMeter)
};
