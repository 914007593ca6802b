#pragma once

#include "Announcement.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvanteAudioProcessor;
class OrvanteAudioProcessorEditor;

// The banner's life in the window: shown once per window from the processor's announcement list, its link
// opened, its removal, and a report to the server when it is shown, clicked or dismissed. Everything runs on
// the message thread; what a press sets off runs later, as deferred calls in the order they were posted, so
// that the banner is never deleted inside its own mouse handler.
class BannerWiring final
{
public:
    using EditorPointer = juce::Component::SafePointer<OrvanteAudioProcessorEditor>;

    // Held by each of the banner's two callbacks, which live inside the banner and so never outlive the
    // window, nor the processor, which outlives every window.
    struct BannerHandlerCapture
    {
        EditorPointer editor;
        OrvanteAudioProcessor& processor;
        Announcement announcement;
    };

    // Held by a pending report, which may outlive the window and the processor too: the weak reference
    // reads null once the processor is gone, and then the report sends nothing.
    struct BannerReportCapture
    {
        juce::WeakReference<OrvanteAudioProcessor> processor;
        Announcement announcement;
    };

    // Posted as the window's last construction step; does nothing once the window is gone.
    struct ShowBannerMessage
    {
        EditorPointer editor;

        void operator()() const { showAnnouncementBanner (editor); }
    };

    // Fetches the list (at most once per 24 hours per processor), shows its first entry, reports "shown"
    // and lays the window out again; nothing when the list is empty or the window is gone.
    static void showAnnouncementBanner (EditorPointer editor);

    // Opens the link when it is a web address, then posts the "clicked" report and the banner's removal.
    static void handleBannerLinkClicked (const BannerHandlerCapture& capture, const juce::String& linkUrl);

    // Posts the "dismissed" report and the banner's removal; the report takes the id from its own copy.
    static void handleBannerDismiss (const BannerHandlerCapture& capture, const juce::String& announcementId);

    static void closeAnnouncementBanner (EditorPointer editor);
    static void reportBannerClicked (const BannerReportCapture& capture);
    static void reportBannerDismissed (const BannerReportCapture& capture);

    // An http or https address: the text before the first colon is one of the two, letter case ignored.
    // Nothing else a server sends as a link (a file, a mail address, a bare name, a script) is opened.
    static bool isWebAddress (const juce::String& link);

private:
    BannerWiring() = delete;
};
