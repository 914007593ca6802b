#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrvanteAudioProcessor;
class OrvanteAudioProcessorEditor;

// The window's vertical drag wheel, in one of two roles: the target wheel sets the target level (-60 to
// -6 dB) straight into the processor and draws a moving dB scale with a dot at the input level; the push
// wheel is attached to "push" (-6 to 12 dB) and draws a knob whose height follows the value.
class PitchWheelComponent final : public juce::Slider
{
public:
    PitchWheelComponent (bool isTargetWheel, OrvanteAudioProcessor& processor);
    ~PitchWheelComponent() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The target wheel's opening flash: the scale starts 3 dB low and slides into place over 20 steps.
    void startFlash();
    void advanceFlash();

    void setInputLevel (float levelDb);

    float dragStartValue = 0.0f;
    float dragStartY = 0.0f;
    OrvanteAudioProcessor& audioProcessor;
    OrvanteAudioProcessorEditor* editor = nullptr;
    const bool isTarget;
    bool flashing = false;
    float flashOffsetDb = 0.0f;
    int flashTick = 0;
    juce::Image knobImage;
    float inputDotDb = -60.0f;

private:
    void paintTargetWheel (juce::Graphics& g);
    void paintPushWheel (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchWheelComponent)
};
