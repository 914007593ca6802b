/*
 * Puts the banner into the editor window, connects its callbacks and takes it away again. Showing
 * it fetches the list, builds the banner from the first entry, reports it and then lays out the
 * window. A press posts two messages, the report first and the removal second, so the mouse
 * handler has returned before the banner is destroyed. Editor pointers are looked up again after
 * each blocking request, because they read null once the window is gone.
 */
#include "BannerWiring.h"

#include "AnnouncementBanner.h"
#include "editor/OrvanteAudioProcessorEditor.h"
#include "editor/WebBrowser.h"
#include "engine/OrvanteAudioProcessor.h"

#include <memory>

namespace
{
const juce::String shownAction ("shown");
const juce::String clickedAction ("clicked");
const juce::String dismissedAction ("dismissed");

// The message owns its capture by value, since it runs after the handler that posted it has
// returned and the banner may be gone by then.
struct ReportClickedMessage
{
    BannerWiring::BannerReportCapture capture;

    void operator()() const { BannerWiring::reportBannerClicked (capture); }
};

struct CloseBannerAfterClickMessage
{
    BannerWiring::EditorPointer editor;

    void operator()() const { BannerWiring::closeAnnouncementBanner (editor); }
};

struct ReportDismissedMessage
{
    BannerWiring::BannerReportCapture capture;

    void operator()() const { BannerWiring::reportBannerDismissed (capture); }
};

struct CloseBannerAfterDismissMessage
{
    BannerWiring::EditorPointer editor;

    void operator()() const { BannerWiring::closeAnnouncementBanner (editor); }
};

BannerWiring::BannerReportCapture reportCaptureOf (const BannerWiring::BannerHandlerCapture& capture)
{
    // Turns the handler's plain reference into a weak one while the processor is still alive, and
    // copies the announcement along with it.
    return { juce::WeakReference<OrvanteAudioProcessor> (&capture.processor), capture.announcement };
}
} // namespace

void BannerWiring::showAnnouncementBanner (EditorPointer editorPointer)
{
    auto* editor = editorPointer.getComponent();

    if (editor == nullptr)
        return;

    auto& processor = editor->audioProcessor;
    processor.fetchAnnouncements();

    if (processor.announcements.empty())
        return;

    // The fetch may have blocked for seconds, so the pointer from before it is not relied on.
    editor = editorPointer.getComponent();

    if (editor == nullptr)
        return;

    // Only the first entry is ever shown; the banner and its callbacks hold copies of their own.
    const auto shown = processor.announcements.front();

    editor->announcementBanner = std::make_unique<AnnouncementBanner>();
    auto& banner = *editor->announcementBanner;
    banner.setAnnouncement (shown);

    // Each lambda below stores its own copy of this capture.
    const BannerHandlerCapture capture { editorPointer, processor, shown };
    banner.onLinkClicked = [capture] (const juce::String& linkUrl)
    { handleBannerLinkClicked (capture, linkUrl); };
    banner.onDismiss = [capture] (const juce::String& announcementId)
    { handleBannerDismiss (capture, announcementId); };

    editor->addAndMakeVisible (banner);
    // False brings the banner to the front without taking keyboard focus.
    banner.toFront (false);
    editor->bannerVisible = true;

    // Blocks up to the report's deadline; the banner has no size until the layout after it.
    processor.trackAnnouncement (shown.id, shownAction);

    if (auto* stillOpen = editorPointer.getComponent())
        stillOpen->resized();
}

void BannerWiring::handleBannerLinkClicked (const BannerHandlerCapture& capture, const juce::String& linkUrl)
{
    if (capture.editor == nullptr)
        return;

    // The link comes from the server: handed to the opener as one argument, never to a shell. A failed
    // launch changes nothing below.
    if (isWebAddress (linkUrl))
        orvante::openInWebBrowser (linkUrl);

    // Posted even when the link was not opened. The report can block until its deadline, and the
    // banner stays in the window until then.
    juce::MessageManager::callAsync (ReportClickedMessage { reportCaptureOf (capture) });
    juce::MessageManager::callAsync (CloseBannerAfterClickMessage { capture.editor });
}

void BannerWiring::handleBannerDismiss (const BannerHandlerCapture& capture, const juce::String&)
{
    if (capture.editor == nullptr)
        return;

    juce::MessageManager::callAsync (ReportDismissedMessage { reportCaptureOf (capture) });
    juce::MessageManager::callAsync (CloseBannerAfterDismissMessage { capture.editor });
}

void BannerWiring::closeAnnouncementBanner (EditorPointer editorPointer)
{
    auto* editor = editorPointer.getComponent();

    if (editor == nullptr)
        return;

    // Destroying the component also takes it out of its parent. The flag is cleared before the
    // layout runs, so that layout already sees the banner gone.
    editor->announcementBanner.reset();
    editor->bannerVisible = false;
    editor->resized();
}

void BannerWiring::reportBannerClicked (const BannerReportCapture& capture)
{
    // Null once the processor has been destroyed; the report is then dropped.
    if (auto* processor = capture.processor.get())
        processor->trackAnnouncement (capture.announcement.id, clickedAction);
}

void BannerWiring::reportBannerDismissed (const BannerReportCapture& capture)
{
    if (auto* processor = capture.processor.get())
        processor->trackAnnouncement (capture.announcement.id, dismissedAction);
}

bool BannerWiring::isWebAddress (const juce::String& link)
{
    const auto colon = link.indexOfChar (':');

    // An empty link or a bare name has no colon and ends here; a mail link has one but fails the
    // scheme comparison below.
    if (colon < 0)
        return false;

    const auto scheme = link.substring (0, colon);
    return scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https");
}
