#pragma once

#include "Canvas.h"

namespace orvante::artwork
{
// The maker's lettering: wide capitals built from straight strokes with rounded corners, drawn as our own
// vector outlines so that no installed font changes the pictures. Covers A C D E G H I L N O P R S T U V Z,
// the digits, '+', '-' and space.
struct LetterStyle
{
    float capHeight;   // drawing units
    float weight;      // stroke width as a share of the cap height
    float tracking;    // extra space between letters, as a share of the cap height
    float cornerShare; // outer corner radius of the round letters, as a share of the cap height
};

// The text's outline with its cap line at top and centred on centreX.
Shape lettering (const juce::String& text, const LetterStyle& style, float centreX, float top);

// Width of the text in drawing units, tracking between letters included.
float letteringWidth (const juce::String& text, const LetterStyle& style);
} // namespace orvante::artwork
