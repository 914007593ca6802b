#pragma once

#include "editor/GlowConfig.h"

#include <juce_graphics/juce_graphics.h>

namespace glowfixtures
{
// The settings the editor gives its glow overlay.
GlowConfig editorConfig();

// A device-body silhouette of the editor's mask size (325 x 386): a rounded body with anti-aliased
// edges, drawn in code.
juce::Image bodyMask();
} // namespace glowfixtures
