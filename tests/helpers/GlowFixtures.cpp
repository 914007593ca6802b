#include "GlowFixtures.h"

#include "editor/OrvanteAudioProcessorEditor.h"

namespace glowfixtures
{
GlowConfig editorConfig()
{
    return OrvanteAudioProcessorEditor::glowSettings();
}

juce::Image bodyMask()
{
    juce::Image mask (juce::Image::ARGB, 325, 386, true);
    juce::Graphics g (mask);
    g.setColour (juce::Colours::black);

    // Rounded corners, and a shallow dip in the middle of the top edge so that the outline has a concave
    // stretch as well; inset half a pixel so that the soft edge stays inside the picture.
    const auto left = 0.5f, top = 0.5f, right = 324.5f, bottom = 385.5f, corner = 28.0f;
    juce::Path body;
    body.startNewSubPath (left + corner, top);
    body.lineTo (120.0f, top);
    body.quadraticTo (162.5f, 24.0f, 205.0f, top);
    body.lineTo (right - corner, top);
    body.quadraticTo (right, top, right, top + corner);
    body.lineTo (right, bottom - corner);
    body.quadraticTo (right, bottom, right - corner, bottom);
    body.lineTo (left + corner, bottom);
    body.quadraticTo (left, bottom, left, bottom - corner);
    body.lineTo (left, top + corner);
    body.quadraticTo (left, top, left + corner, top);
    body.closeSubPath();
    g.fillPath (body);
    return mask;
}
} // namespace glowfixtures
