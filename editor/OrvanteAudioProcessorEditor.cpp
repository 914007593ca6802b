#include "OrvanteAudioProcessorEditor.h"

#include "EditorSettings.h"
#include "WebBrowser.h"
#include "announcements/BannerWiring.h"
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
constexpr int windowWidth = 413;
constexpr int windowHeight = 438;
constexpr int refreshIntervalMs = 33;

constexpr juce::uint32 fallbackBackgroundColour = 0xffc8b9aa;
constexpr float hoverFontHeight = 12.0f;
constexpr int hoverLabelWidth = 300;

constexpr float pushIntroDropDb = 2.7f;
constexpr int pushIntroTicks = 15;

// Below this input level the hint texts give way to the values.
constexpr float signalLevelDb = -50.0f;

const juce::String productListPath ("/all-plugins");

juce::Image loadPicture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

bool hasNoTransparentPixel (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0xff)
                return false;

    return true;
}

juce::String wholeDb (float db)
{
    return juce::String (static_cast<int> (db)) + "dB";
}
} // namespace

OrvanteAudioProcessorEditor::OrvanteAudioProcessorEditor (OrvanteAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (processorToEdit)
    , zoneMeter (processorToEdit)
    , targetWheel (true, processorToEdit)
    , pushWheel (false, processorToEdit)
{
    backgroundImage = loadPicture (BinaryData::ORVANTE_v2_BG_png, BinaryData::ORVANTE_v2_BG_pngSize);
    pushKnobImage = loadPicture (BinaryData::push_slider_handle_png, BinaryData::push_slider_handle_pngSize);
    const auto bracketHandleImage =
        loadPicture (BinaryData::main_bracket_png, BinaryData::main_bracket_pngSize);

    pushWheel.knobImage = pushKnobImage;
    zoneMeter.bracketHandleImage = bracketHandleImage;

    // Lays out the controls and the hover label before any of them is a child.
    setSize (windowWidth, windowHeight);
    setResizable (false, false);

    zoneMeter.editor = this;
    targetWheel.editor = this;
    pushWheel.editor = this;

    addAndMakeVisible (zoneMeter);
    addAndMakeVisible (targetWheel);
    addAndMakeVisible (pushWheel);

    hoverLabel.setFont (juce::Font (hoverFontHeight, juce::Font::bold));
    hoverLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffffu));
    hoverLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000u));
    hoverLabel.setJustificationType (juce::Justification::centred);
    hoverLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (hoverLabel);
    hoverLabel.setVisible (false);

    pushAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        audioProcessor.apvts, orvante::parameters::push.id, pushWheel);

    targetWheel.startFlash();

    glowMaskImage = loadPicture (BinaryData::ORVANTE_glow_mask_png, BinaryData::ORVANTE_glow_mask_pngSize);
    glowOverlay = std::make_unique<GlowOverlay> (glowSettings());
    glowOverlay->setMaskImage (glowMaskImage);
    glowOverlay->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*glowOverlay);
    glowOverlay->setBounds (0, 0, windowWidth, windowHeight);
    glowOverlay->toFront (false);
    glowOverlay->triggerPulse();

    // The wheel drops below the parameter's value without telling the attachment; the timer brings it back.
    pushIntroTarget = static_cast<float> (pushWheel.getValue());
    pushWheel.setValue (static_cast<double> (pushIntroTarget - pushIntroDropDb), juce::dontSendNotification);

    startTimer (refreshIntervalMs);

    // Deferred: the banner's requests block, and must not hold up the host's opening of the window.
    juce::MessageManager::callAsync (BannerWiring::ShowBannerMessage { BannerWiring::EditorPointer (this) });
}

OrvanteAudioProcessorEditor::~OrvanteAudioProcessorEditor()
{
    stopTimer();
    // The overlay and its own timer go before the rest of the window.
    glowOverlay.reset();
}

GlowConfig OrvanteAudioProcessorEditor::glowSettings()
{
    GlowConfig config;
    config.outerColour = juce::Colour (0xffffffffu);
    config.innerColour = juce::Colour (0xfffff5eeu);
    config.breathSpeed = 0.14f;
    config.pulseSpeed = 0.06f;
    config.attackCoef = 0.05f;
    config.releaseCoef = 0.35f;
    config.baseLevel = 0.35f;
    config.radiusFraction = 0.25f;
    config.peakLevel = 0.85f;
    config.minLevel = 0.0f;
    config.featherRadiusPx = 8;
    config.framesPerSecond = 30;
    return config;
}

void OrvanteAudioProcessorEditor::resized()
{
    targetWheel.setBounds (96, 141, 52, 185);
    zoneMeter.setBounds (153, 141, 111, 185);
    pushWheel.setBounds (271, 141, 47, 185);
    hoverLabel.setBounds ((getWidth() - hoverLabelWidth) / 2, 341, hoverLabelWidth, 36);

    // Every layout raises the glow above all other children; it lets the mouse through to them.
    if (glowOverlay != nullptr)
    {
        glowOverlay->setBounds (0, 0, getWidth(), getHeight());
        glowOverlay->toFront (false);
    }

    // Under the glow, which lets the mouse through to it.
    if (bannerVisible && announcementBanner != nullptr)
        announcementBanner->setBounds (10, 5, std::max (0, getWidth() - 20),
                                       std::max (0, std::min (getHeight(), 60) - 10));
}

void OrvanteAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& background =
        backgroundImage.isValid()
            ? backgroundAtSize (juce::roundToInt (static_cast<float> (getWidth()) * scale),
                                juce::roundToInt (static_cast<float> (getHeight()) * scale))
            : backgroundImage;

    if (!background.isValid())
    {
        g.fillAll (juce::Colour (fallbackBackgroundColour));
        return;
    }

    g.drawImage (background, getLocalBounds().toFloat());
}

// The whole picture scaled into the window, once per size; an opaque picture is kept without alpha, which
// is cheaper still to draw.
const juce::Image& OrvanteAudioProcessorEditor::backgroundAtSize (int width, int height)
{
    if (scaledBackgroundSource == backgroundImage && scaledBackground.getWidth() == width &&
        scaledBackground.getHeight() == height)
        return scaledBackground;

    scaledBackgroundSource = backgroundImage;
    scaledBackground = {};

    if (width <= 0 || height <= 0)
        return scaledBackground;

    scaledBackground = backgroundImage.rescaled (width, height, juce::Graphics::highResamplingQuality);

    // Whether the picture is opaque is the picture's own property: the resampler's border pixels take a
    // little of the transparent outside in, which would otherwise keep an opaque picture blending.
    if (scaledBackground.hasAlphaChannel() && hasNoTransparentPixel (backgroundImage))
        scaledBackground = scaledBackground.convertedToFormat (juce::Image::RGB);

    return scaledBackground;
}

bool OrvanteAudioProcessorEditor::isInLogoArea (juce::Point<int> position) noexcept
{
    return position.x >= 186 && position.x <= 225 && position.y >= 23 && position.y <= 87;
}

void OrvanteAudioProcessorEditor::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (isInLogoArea (event.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                       : juce::MouseCursor::NormalCursor);
}

// Neither the button, nor where the press began, nor a drag in between matters: only the release point.
void OrvanteAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    if (!isInLogoArea (event.getPosition()))
        return;

    if (const auto website = orvante::makerWebsiteUrl(); website.isNotEmpty())
        orvante::openInWebBrowser (website + productListPath);
}

void OrvanteAudioProcessorEditor::timerCallback()
{
    zoneMeter.setLevel (audioProcessor.outputLevelSlowDb.load());
    zoneMeter.repaint();

    targetWheel.setInputLevel (audioProcessor.inputLevelSlowDb.load());
    targetWheel.advanceFlash();

    // The hovered control's text follows its value, the input level and the left button within one tick.
    if (hoveredComponent != nullptr && !hoverTextVisible)
        updateHoverText (hoveredComponent, false);

    if (hoverTextVisible)
    {
        if (hoveredComponent != nullptr)
            updateHoverText (hoveredComponent, juce::ModifierKeys::currentModifiers.isLeftButtonDown());
        else
            hideHoverText();
    }

    if (pushIntroActive)
        advancePushIntro();

    feedGlow();
}

// The overlay breathes while the engine hears a signal and centres its mouse light on the pointer, given as
// fractions of the window (clamped, also while the pointer is outside it).
void OrvanteAudioProcessorEditor::feedGlow()
{
    if (glowOverlay == nullptr)
        return;

    glowOverlay->setBreathing (audioProcessor.signalPresent.load (std::memory_order_relaxed));

    const auto mouse = getMouseXYRelative();
    const auto fraction = [] (int position, int size)
    {
        return size > 0 ? juce::jlimit (0.0f, 1.0f, static_cast<float> (position) / static_cast<float> (size))
                        : 0.0f;
    };
    glowOverlay->setGlowCentre (fraction (mouse.x, getWidth()), fraction (mouse.y, getHeight()));
}

// Eases the push wheel back up to its value over 15 ticks, fast at first and slow at the end, without
// notifying the attachment. The last step lands on the parameter's value of that moment, which a host or
// the user may have changed since the window opened.
void OrvanteAudioProcessorEditor::advancePushIntro()
{
    ++pushIntroTick;

    if (pushIntroTick >= pushIntroTicks)
    {
        pushIntroActive = false;
        pushIntroTarget = audioProcessor.apvts.getRawParameterValue (orvante::parameters::push.id)->load();
        pushWheel.setValue (static_cast<double> (pushIntroTarget), juce::dontSendNotification);
        return;
    }

    const auto remaining = 1.0f - static_cast<float> (pushIntroTick) / static_cast<float> (pushIntroTicks);
    const auto value = (1.0f - remaining * remaining) * pushIntroDropDb + (pushIntroTarget - pushIntroDropDb);
    pushWheel.setValue (static_cast<double> (value), juce::dontSendNotification);
}

void OrvanteAudioProcessorEditor::updateHoverText (juce::Component* child, bool pressed)
{
    if (child == nullptr)
        return;

    if (child == &targetWheel)
        updateTargetWheelHoverText (pressed);
    else if (child == &pushWheel)
        updatePushWheelHoverText();
    else if (child == &zoneMeter)
        updateMeterHoverText();
}

void OrvanteAudioProcessorEditor::updateTargetWheelHoverText (bool pressed)
{
    if (pressed || audioProcessor.inputLevelSlowDb.load() <= signalLevelDb)
        showHoverText ("target " + wholeDb (static_cast<float> (targetWheel.getValue())), true);
    else
        showHoverText ("indicator light shows original input level\nset target to average input level",
                       false);
}

void OrvanteAudioProcessorEditor::updatePushWheelHoverText()
{
    const auto pushDb = static_cast<float> (pushWheel.getValue());
    showHoverText ("louder " + juce::String (pushDb >= 0.0f ? "+" : "") + wholeDb (pushDb), true);
}

void OrvanteAudioProcessorEditor::updateMeterHoverText()
{
    const auto zone = zoneMeter.dragMode != MeterZone::none ? zoneMeter.dragMode : zoneMeter.hoverZone;

    if (zone == MeterZone::upperEdge || zone == MeterZone::lowerEdge)
    {
        const auto halfWidthDb =
            audioProcessor.apvts.getRawParameterValue (orvante::parameters::zoneWidth.id)->load() / 2.0f;
        showHoverText ("ride zone " + juce::String::charToString (static_cast<juce::juce_wchar> (0x00B1)) +
                           wholeDb (halfWidthDb),
                       true);
    }
    else if (zone == MeterZone::meterBody && audioProcessor.inputLevelSlowDb.load() > signalLevelDb)
    {
        showHoverText ("bold meter shows processed output level\nfaded meter shows original input level",
                       false);
    }
}

void OrvanteAudioProcessorEditor::showHoverText (const juce::String& text, bool bold)
{
    hoverLabel.setFont (juce::Font (hoverFontHeight, bold ? juce::Font::bold : juce::Font::plain));
    hoverLabel.setText (text, juce::dontSendNotification);
    hoverLabel.setVisible (true);
    hoverTextVisible = true;
}

void OrvanteAudioProcessorEditor::hideHoverText()
{
    hoverLabel.setVisible (false);
    hoverTextVisible = false;
}
