#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvante::artwork
{
// The window as the editor composes it, for looking at the pictures in place: the background at half
// size, the knob and the bracket handles where the controls put them, and stand-ins for the controls' own
// drawing (the target wheel's labels and dot, the meter's bars and bracket lines, a hover text). With
// glow, the glow overlay's light at the height of its opening pulse, cut by the mask; with outline, the
// mask's edge in red.
juce::Image drawPreview (bool glow, bool outline);
} // namespace orvante::artwork
