#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A mouse event for a component as the framework would deliver it, at whole pixels in its coordinates.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position,
                                    juce::ModifierKeys modifiers = {},
                                    std::optional<juce::Point<int>> pressedAt = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             pressedAt.value_or (position).toFloat(), now, clicks, pressedAt.has_value());
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// The framework's record of the buttons, which the hover line reads; reset when it goes.
class ScopedButtons final
{
public:
    explicit ScopedButtons (juce::ModifierKeys buttons) { juce::ModifierKeys::currentModifiers = buttons; }

    ~ScopedButtons() { juce::ModifierKeys::currentModifiers = {}; }

    JUCE_DECLARE_NON_COPYABLE (ScopedButtons)
};
