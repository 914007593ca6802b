/*
 * Turns one slider class into two vertical wheels: the target wheel draws a dB scale around its
 * value with a dot for the input level, and the push wheel draws a knob. Presses and drags become
 * values here, and each drag step goes out synchronously, through onValueChange for the target and
 * through the editor's attachment for push. Hover changes are passed to the editor, which shows
 * the text. The editor's timer hands the target wheel its input level first and then advances the
 * opening flash, whose repaint shows both.
 */
#include "PitchWheelComponent.h"

#include "OrvanteAudioProcessorEditor.h"
#include "WheelScale.h"
#include "engine/OrvanteAudioProcessor.h"

#include <cmath>

namespace
{
constexpr float dragDbPerPixel = 0.1f;
constexpr float flashStartOffsetDb = 3.0f;
constexpr int flashTicks = 20;

constexpr juce::uint32 scaleTextColour = 0xFF50463C;
} // namespace

PitchWheelComponent::PitchWheelComponent (bool isTargetWheel, OrvanteAudioProcessor& processor)
    : audioProcessor (processor)
    , isTarget (isTargetWheel)
{
    if (isTarget)
    {
        setRange (-60.0, -6.0, 0.1);

        // The slider shows the stored target clamped and snapped; the processor keeps it as stored.
        const auto storedDb = audioProcessor.referenceDb.load();
        setValue (storedDb, juce::dontSendNotification);
        // Passes on the unrounded value: a stored -20.04 shows as -20.0 but goes back as -20.04.
        // The silent setValue above could not have sent it, and onValueChange is not assigned yet.
        audioProcessor.setReferenceDb (storedDb);
        setSliderStyle (juce::Slider::LinearVertical);
        onValueChange = [this] { audioProcessor.setReferenceDb (static_cast<float> (getValue())); };
    }
    else
    {
        setRange (-6.0, 12.0, 0.1);
        // Only a starting state: the attachment the editor creates later brings in the parameter's
        // range and value.
        setValue (0.0, juce::dontSendNotification);
        setSliderStyle (juce::Slider::LinearVertical);
    }

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

PitchWheelComponent::~PitchWheelComponent() = default;

void PitchWheelComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    if (editor != nullptr)
    {
        editor->hoveredComponent = this;
        editor->updateHoverText (this, false);
    }
}

void PitchWheelComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);

    // Clears the hover only while this wheel still holds it, so a late exit cannot wipe the text
    // of a control entered since.
    if (editor != nullptr && editor->hoveredComponent == this)
    {
        editor->hoveredComponent = nullptr;
        editor->hideHoverText();
    }
}

// The slider's own press handling stays out: no framework drag, no jump to the pointer, no gesture.
void PitchWheelComponent::mouseDown (const juce::MouseEvent& event)
{
    dragStartY = static_cast<float> (event.y);
    dragStartValue = static_cast<float> (getValue());

    if (editor != nullptr)
    {
        editor->hoveredComponent = this;
        editor->updateHoverText (this, true);
    }
}

// The value depends only on the distance from the press point, so bringing the mouse back restores it.
void PitchWheelComponent::mouseDrag (const juce::MouseEvent& event)
{
    const auto distance = static_cast<float> (event.y) - dragStartY;
    const auto change = dragDbPerPixel * distance;
    // Dragging down raises the target but lowers push. With 30 pixels down, a target of -20
    // becomes -17, while a push of 0 becomes -3.
    const auto value = isTarget ? dragStartValue + change : dragStartValue - change;
    const auto clamped =
        juce::jlimit (static_cast<float> (getMinimum()), static_cast<float> (getMaximum()), value);

    setValue (clamped, juce::sendNotificationSync);
}

void PitchWheelComponent::paint (juce::Graphics& g)
{
    if (isTarget)
        paintTargetWheel (g);
    else
        paintPushWheel (g);
}

void PitchWheelComponent::paintTargetWheel (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // The flash shifts only the drawing; the slider's value and the processor's target stay
    // untouched. The dot below uses the same shifted scale, so it moves along with the labels.
    const auto shownDb = static_cast<float> (getValue()) + flashOffsetDb;

    g.setFont (10.0f);

    wheelscale::forEachLabel (shownDb, height, static_cast<float> (getMinimum()),
                              static_cast<float> (getMaximum()),
                              [&g] (const wheelscale::Label& label)
                              {
                                  g.setColour (juce::Colour (scaleTextColour).withAlpha (label.alpha));
                                  g.drawText (juce::String (label.number), 12, label.boxY, 24, 14,
                                              juce::Justification::centredRight, false);
                              });

    const auto dotY = wheelscale::dotY (inputDotDb, shownDb, height);

    if (dotY >= 0.0f && dotY <= height)
    {
        const auto dotX = width / 2.0f + wheelscale::dotOffsetX;
        g.setColour (juce::Colour (0x80FFFFFFu));
        g.fillEllipse (juce::Rectangle<float> (4.5f, 4.5f).withCentre ({ dotX, dotY }));
        g.setColour (juce::Colour (0x33FFFFFFu));
        g.fillEllipse (juce::Rectangle<float> (7.5f, 7.5f).withCentre ({ dotX, dotY }));
    }
}

void PitchWheelComponent::paintPushWheel (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // Linear position in the current range: over -6 to 12, a push of 3 gives 9 / 18 = 0.5, the
    // middle of the wheel.
    const auto proportion = static_cast<float> ((getValue() - getMinimum()) / (getMaximum() - getMinimum()));

    if (knobImage.isValid())
    {
        const auto bounds =
            wheelscale::knobBounds (proportion, width, height, knobImage.getWidth(), knobImage.getHeight());
        g.drawImage (knobImage, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 0, 0,
                     knobImage.getWidth(), knobImage.getHeight());
        return;
    }

    g.setColour (juce::Colour (0xE6FFFFFFu));
    // Without a picture, a 3 pixel line is centred on the value, so half of it is cut off at
    // either end of the range.
    g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - proportion) * height - 1.5f, width, 3.0f));
}

void PitchWheelComponent::startFlash()
{
    flashing = true;
    flashOffsetDb = flashStartOffsetDb;
    flashTick = 0;
}

void PitchWheelComponent::advanceFlash()
{
    if (flashing)
    {
        ++flashTick;
        const auto t = static_cast<float> (flashTick) / static_cast<float> (flashTicks);

        if (t >= 1.0f)
        {
            flashing = false;
            flashOffsetDb = 0.0f;
        }
        else
        {
            const auto remaining = 1.0f - t;
            // Cubic ease-out, fast at first: tick 10 of 20 leaves 3 * 0.5^3 = 0.375 dB.
            flashOffsetDb = flashStartOffsetDb * remaining * remaining * remaining;
        }
    }

    // Needed after the flash has ended too, since setInputLevel stores the dot's level without
    // repainting.
    repaint();
}

void PitchWheelComponent::setInputLevel (float levelDb)
{
    inputDotDb = levelDb;
}
