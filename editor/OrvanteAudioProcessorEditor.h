#pragma once

#include "GlowOverlay.h"
#include "PitchWheelComponent.h"
#include "VocalZoneMeter.h"
#include "announcements/AnnouncementBanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvanteAudioProcessor;

// The plug-in's window: a fixed 413 x 438 panel with the device picture, the target wheel, the zone meter
// and the push wheel in its slots, a hover line below them that explains the control under the mouse, and
// a glow around the device. A 33 ms timer feeds the controls the engine's published levels and runs the
// opening animations. When an announcement is due, a banner lies across the top (see BannerWiring).
class OrvanteAudioProcessorEditor final : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit OrvanteAudioProcessorEditor (OrvanteAudioProcessor& processorToEdit);
    ~OrvanteAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The hover line, driven by the wheels, the meter and the timer.
    void updateHoverText (juce::Component* child, bool pressed);
    void showHoverText (const juce::String& text, bool bold);
    void hideHoverText();

    // Over the maker's mark on the background picture; a release here opens the maker's product list.
    static bool isInLogoArea (juce::Point<int> position) noexcept;

    // The settings the window gives its glow overlay.
    static GlowConfig glowSettings();

    juce::Component* hoveredComponent = nullptr;
    bool hoverTextVisible = false;
    OrvanteAudioProcessor& audioProcessor;
    VocalZoneMeter zoneMeter;
    PitchWheelComponent targetWheel;
    PitchWheelComponent pushWheel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> pushAttachment;
    juce::Image backgroundImage;
    juce::Image pushKnobImage;
    juce::Label hoverLabel;
    std::unique_ptr<GlowOverlay> glowOverlay;
    juce::Image glowMaskImage;
    bool pushIntroActive = true;
    int pushIntroTick = 0;
    float pushIntroTarget = 0.0f;
    std::unique_ptr<AnnouncementBanner> announcementBanner;
    bool bannerVisible = false;

private:
    const juce::Image& backgroundAtSize (int width, int height);
    void updateTargetWheelHoverText (bool pressed);
    void updatePushWheelHoverText();
    void updateMeterHoverText();
    void advancePushIntro();
    void feedGlow();

    // backgroundImage as it is shown, in the display's pixels: drawing the picture scaled costs several
    // milliseconds a frame, drawing a copy at its size a plain copy.
    juce::Image scaledBackground;
    juce::Image scaledBackgroundSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanteAudioProcessorEditor)
};
