#pragma once

#include "Announcement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip at the top of the window that shows one announcement: title and message on the left, an
// underlined link label, and a close mark at the right edge. It only reports presses on the link and on the
// close mark; its owner decides what they do, and must not delete the banner from inside either call.
class AnnouncementBanner final : public juce::Component
{
public:
    AnnouncementBanner();
    ~AnnouncementBanner() override;

    void setAnnouncement (const Announcement& announcementToShow);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (const juce::String&)> onLinkClicked;
    std::function<void (const juce::String&)> onDismiss;
    Announcement announcement;
    juce::Rectangle<int> closeBounds;
    juce::Rectangle<int> linkBounds;
    // Kept from the last move over the banner: the banner sees no exit of its own.
    bool closeHovered = false;
    bool linkHovered = false;

private:
    void paintTexts (juce::Graphics& g);
    void paintLink (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnnouncementBanner)
};
