#pragma once

#include "editor/GlowConfig.h"

#include <juce_graphics/juce_graphics.h>

// The glow's steps as they are defined, for comparison with the overlay: one pixel at a time through
// Image::getPixelAt and Image::setPixelAt, the whole square around each position searched, both layers
// filled over the whole image by the framework's own gradient fill.
namespace reference
{
// The edge cache of a mask centred in a w x h image, with a ramp of r pixels.
juce::Image edgeCache (const juce::Image& mask, int w, int h, int r);

// Cuts the glow with the cache.
void applyMask (juce::Image& glow, const juce::Image& cache);

// The glow's two gradients as they are defined, for levels a (centred) and s (the mouse-following spot at
// centre, fractions of the size).
juce::ColourGradient centredGlow (const GlowConfig& config, float a, int width, int height);
juce::ColourGradient spot (const GlowConfig& config, float s, juce::Point<float> centre, int width,
                           int height);

// Whether two images of the same size and format hold the same bytes.
bool sameBytes (const juce::Image& a, const juce::Image& b);

// Both layers at levels a (centred) and s (following the mouse at centre, fractions of the size).
juce::Image renderGlow (const GlowConfig& config, float a, float s, juce::Point<float> centre, int width,
                        int height);
} // namespace reference
