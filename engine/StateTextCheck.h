#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace orvante
{
// Limits of a saved state's XML text: far above anything the plug-in writes (a few hundred bytes, two levels,
// a handful of attributes), low enough that the worst text within them restores and saves again in
// milliseconds (the framework's reader and value tree slow down with the square of some counts).
struct StateTextLimits
{
    static constexpr size_t maximumBytes = 1 << 16;
    static constexpr int maximumDepth = 64;
    static constexpr int maximumElements = 4096;
    static constexpr int maximumAttributesPerElement = 256;
};

// Checks the text of a saved state before any XML reader sees it. The framework's reader trusts its input:
// it loops forever on a processing instruction inside an element followed by text, reads past the end of
// the text on a cut-off multi-byte character or character reference, expands entities from a document type
// and recurses once per level of nesting. So only a plain subset of XML passes: valid UTF-8 without NUL
// bytes; an optional XML declaration at the very start; one root element with comments and white space
// around it; elements whose end tags match, with ASCII names and unique attributes in quotes (none in the
// framework's binary form, "base64:name", whose restore allocates whatever size its value claims); text,
// CDATA sections and comments inside elements; and only the five predefined entities and character
// references to valid characters. The reason for a refusal comes back as the error message.
juce::Result checkStateText (const char* text, size_t size);
} // namespace orvante
