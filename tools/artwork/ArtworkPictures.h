#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The window's four pictures, each drawn from the shared geometry in ArtworkGeometry.h.
namespace orvante::artwork
{
// 826 x 876: the device body on its surround, at twice the window's size.
juce::Image drawBackground();
// 99 x 47: the push wheel's fader knob, shown at half size.
juce::Image drawPushKnob();
// 40 x 22: the meter's bracket handle, a pill in the top-left corner, shown at half size.
juce::Image drawBracketHandle();
// 325 x 386: the device body's silhouette at window scale, for the glow overlay's mask.
juce::Image drawGlowMask();

struct Picture
{
    const char* fileName;
    int width;
    int height;
    juce::Image (*draw)();
};

// The pictures in resources/, under the names the plug-in embeds them by.
const std::array<Picture, 4>& pictures();
} // namespace orvante::artwork
