#pragma once

#include <juce_core/juce_core.h>

// One entry of the maker's announcement list, as the banner shows it.
struct Announcement
{
    juce::String id;
    juce::String type;
    juce::String title;
    juce::String message;
    juce::String linkText;
    juce::String linkUrl;
};
