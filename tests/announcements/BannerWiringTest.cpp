#include "announcements/BannerWiring.h"
#include "BannerTestSupport.h"
#include "helpers/EditorSession.h"
#include "helpers/MouseEvents.h"
#include "helpers/StandInOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

using namespace bannertests;

namespace
{
using Events = std::vector<std::string>;

const juce::Rectangle<int> bannerInWindow (10, 5, 393, 50);

// Writes what becomes of the window's banner to the log: each new size it is given, and its deletion.
// Declared before the window it watches, so that it outlives it.
class BannerWatcher final : private juce::ComponentListener
{
public:
    explicit BannerWatcher (EventLog& logToUse)
        : log (logToUse)
    {
    }

    ~BannerWatcher() override { stopWatching(); }

    void watch (OrvanteAudioProcessorEditor& editorToWatch)
    {
        stopWatching();
        editor = &editorToWatch;
        editor->addComponentListener (this);
    }

private:
    void stopWatching()
    {
        if (banner != nullptr)
            banner->removeComponentListener (this);

        if (editor != nullptr)
            editor->removeComponentListener (this);

        banner = nullptr;
        editor = nullptr;
    }

    // The banner is added as a child before it gets its size.
    void componentChildrenChanged (juce::Component&) override
    {
        if (editor != nullptr && banner == nullptr && editor->announcementBanner != nullptr)
        {
            banner = editor->announcementBanner.get();
            banner->addComponentListener (this);
        }
    }

    void componentMovedOrResized (juce::Component& component, bool, bool) override
    {
        if (&component == banner)
            log.add ("banner at " + banner->getBounds().toString().toStdString());
    }

    void componentBeingDeleted (juce::Component& component) override
    {
        if (&component == banner)
        {
            log.add ("banner deleted");
            banner->removeComponentListener (this);
            banner = nullptr;
        }
        else if (&component == editor)
        {
            stopWatching();
        }
    }

    EventLog& log;
    OrvanteAudioProcessorEditor* editor = nullptr;
    juce::Component* banner = nullptr;
};

// The whole road, with the stand-in server over loopback and the stand-in opener on PATH.
class BannerRoad : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.started); }

    // A window on a processor of its own; its banner call has not run yet.
    EditorSession& openWindow()
    {
        session.emplace();
        watcher.watch (session->editor());
        return *session;
    }

    void reopenWindow()
    {
        session->reopenEditor();
        watcher.watch (session->editor());
    }

    OrvanteAudioProcessorEditor& editor() { return session->editor(); }
    AnnouncementBanner* banner() { return editor().announcementBanner.get(); }

    // Presses as the framework delivers them: to the banner, in its own coordinates.
    void pressLink()
    {
        banner()->mouseDown (mouseEvent (*banner(), banner()->linkBounds.getCentre(), leftButton));
    }
    void pressClose()
    {
        banner()->mouseDown (mouseEvent (*banner(), banner()->closeBounds.getCentre(), leftButton));
    }

    std::vector<std::vector<std::string>> opened (const std::string& address) const
    {
        return { { address } };
    }

    StandInOpener opener;
    EventLog log;
    LoopbackServer server { log };
    BannerWatcher watcher { log };
    std::optional<EditorSession> session;
};

const Events shownWelcome { "list", "shown welcome-1", "banner at 10 5 393 50" };
} // namespace

TEST_F (BannerRoad, OpeningShowsTheFirstEntryAfterItsReportAndAPressOnTheLinkOpensReportsAndCloses)
{
    openWindow();

    // Deferred: nothing is asked while the host is still opening the window.
    EXPECT_TRUE (log.all().empty());
    ASSERT_TRUE (runPostedCalls());

    // The stand-in's list holds two entries; only the first is shown and reported.
    EXPECT_EQ (log.all(), shownWelcome);
    ASSERT_NE (banner(), nullptr);
    EXPECT_TRUE (editor().bannerVisible);
    EXPECT_EQ (banner()->getBounds(), bannerInWindow);
    EXPECT_TRUE (banner()->isVisible());
    EXPECT_EQ (banner()->announcement.id, "welcome-1");
    EXPECT_EQ (banner()->announcement.title, "Welcome to ORVANTE");
    EXPECT_EQ (banner()->announcement.linkUrl, "https://halvane.audio/news");
    EXPECT_FALSE (editor().hoverLabel.isVisible());

    // Above the controls and the hover line, under the glow, which passes presses through to it; the
    // logo area below the banner is the window's again.
    ASSERT_EQ (editor().getNumChildComponents(), 6);
    EXPECT_EQ (editor().getChildComponent (4), banner());
    EXPECT_EQ (editor().getChildComponent (5), editor().glowOverlay.get());
    editor().setVisible (true);
    EXPECT_EQ (editor().getComponentAt (200, 40), banner());
    EXPECT_EQ (editor().getComponentAt (200, 60), &editor());

    pressLink();

    // The browser opens within the press; the banner stays until the report has gone out.
    ASSERT_TRUE (opener.waitForOpeners());
    EXPECT_EQ (opener.calls(), opened ("https://halvane.audio/news"));
    EXPECT_NE (banner(), nullptr);
    EXPECT_EQ (log.all(), shownWelcome);

    ASSERT_TRUE (runPostedCalls());
    Events expected = shownWelcome;
    expected.insert (expected.end(), { "clicked welcome-1", "banner deleted" });
    EXPECT_EQ (log.all(), expected);
    EXPECT_EQ (banner(), nullptr);
    EXPECT_FALSE (editor().bannerVisible);
    EXPECT_EQ (editor().getNumChildComponents(), 5);
    EXPECT_EQ (editor().getChildComponent (4), editor().glowOverlay.get());
    EXPECT_FALSE (editor().hoverLabel.isVisible());
}

TEST_F (BannerRoad, APressOnTheCloseMarkReportsTheDismissalAndCloses)
{
    openWindow();
    ASSERT_TRUE (runPostedCalls());
    ASSERT_NE (banner(), nullptr);

    pressClose();
    EXPECT_NE (banner(), nullptr);
    ASSERT_TRUE (runPostedCalls());

    Events expected = shownWelcome;
    expected.insert (expected.end(), { "dismissed welcome-1", "banner deleted" });
    EXPECT_EQ (log.all(), expected);
    EXPECT_FALSE (editor().bannerVisible);
    EXPECT_FALSE (opener.waitForOpeners());
    EXPECT_TRUE (opener.calls().empty());
}

TEST_F (BannerRoad, ASecondPressBeforeTheCloseRepeatsTheRoadAndTheSecondCloseFindsNoBanner)
{
    openWindow();
    ASSERT_TRUE (runPostedCalls());
    ASSERT_NE (banner(), nullptr);

    pressLink();
    pressLink();
    ASSERT_TRUE (runPostedCalls());

    // Report, close, report, close: the second close deletes nothing and lays the window out again.
    Events expected = shownWelcome;
    expected.insert (expected.end(), { "clicked welcome-1", "banner deleted", "clicked welcome-1" });
    EXPECT_EQ (log.all(), expected);
    EXPECT_EQ (banner(), nullptr);
    EXPECT_FALSE (editor().bannerVisible);
    EXPECT_EQ (editor().getNumChildComponents(), 5);

    ASSERT_TRUE (opener.waitForOpeners());
    EXPECT_EQ (opener.calls().size(), 2u);
}

TEST_F (BannerRoad, ListsWithoutAUsableEntryShowNothingAndReportNothing)
{
    for (const auto* body : { R"({"announcements":[]})", R"({"announcements":[{"title":"no id"}]})",
                              "<html>Service Unavailable</html>", "" })
    {
        SCOPED_TRACE (body);
        log.clear();
        server.answerWithBody (body);
        openWindow();
        ASSERT_TRUE (runPostedCalls());

        EXPECT_EQ (log.all(), Events { "list" });
        EXPECT_EQ (banner(), nullptr);
        EXPECT_FALSE (editor().bannerVisible);
        EXPECT_EQ (editor().getNumChildComponents(), 5);
        session.reset();
    }
}

TEST_F (BannerRoad, AWindowReopenedWithin24HoursShowsTheSameEntryAgainWithoutAskingForTheList)
{
    openWindow();
    ASSERT_TRUE (runPostedCalls());
    pressClose();
    ASSERT_TRUE (runPostedCalls());
    const auto fetchedAt = session->processor.lastAnnouncementFetchMs;

    // The server has other news by now, but the list is not asked for again.
    server.answerWithBody (oneEntryBody ("later-1", "https://halvane.audio/later"));
    session->closeEditor();
    log.clear();
    reopenWindow();
    ASSERT_TRUE (runPostedCalls());

    EXPECT_EQ (log.all(), (Events { "shown welcome-1", "banner at 10 5 393 50" }));
    ASSERT_NE (banner(), nullptr);
    EXPECT_EQ (banner()->announcement.id, "welcome-1");
    EXPECT_TRUE (editor().bannerVisible);
    EXPECT_EQ (session->processor.lastAnnouncementFetchMs, fetchedAt);
}

TEST_F (BannerRoad, AWindowClosedBeforeItsShowCallAsksForNothingAndTheNextWindowStillFetches)
{
    openWindow();
    session->closeEditor();
    ASSERT_TRUE (runPostedCalls());

    EXPECT_TRUE (log.all().empty());
    EXPECT_EQ (session->processor.lastAnnouncementFetchMs, 0);

    reopenWindow();
    ASSERT_TRUE (runPostedCalls());
    EXPECT_EQ (log.all(), shownWelcome);
    EXPECT_NE (session->processor.lastAnnouncementFetchMs, 0);
}

TEST_F (BannerRoad, AWindowClosedAfterAPressStillSendsTheReport)
{
    for (const auto onLink : { true, false })
    {
        log.clear();
        openWindow();
        ASSERT_TRUE (runPostedCalls());
        ASSERT_NE (banner(), nullptr);

        if (onLink)
            pressLink();
        else
            pressClose();

        session->closeEditor();
        ASSERT_TRUE (runPostedCalls());

        // The banner went with the window; the report still went out, and the close found no window.
        const auto action = onLink ? "clicked welcome-1" : "dismissed welcome-1";
        Events expected = shownWelcome;
        expected.insert (expected.end(), { "banner deleted", action });
        EXPECT_EQ (log.all(), expected);
        session.reset();
    }
}

TEST_F (BannerRoad, AProcessorDestroyedWithReportsPendingIsNotTouchedAndNothingIsSent)
{
    openWindow();
    ASSERT_TRUE (runPostedCalls());
    ASSERT_NE (banner(), nullptr);

    // Both reports wait while the host deletes the window and the plug-in instance.
    pressLink();
    pressClose();
    session.reset();
    ASSERT_TRUE (runPostedCalls());

    Events expected = shownWelcome;
    expected.push_back ("banner deleted");
    EXPECT_EQ (log.all(), expected);
}

TEST_F (BannerRoad, ALinkInTheListReachesTheOpenerByteForByteAsOneArgument)
{
    // Put into the list directly: a list answer cannot carry a double quote inside a value.
    const auto canary = opener.file ("CANARY");
    const auto link = "https://example.test/\"; touch " + canary.getFullPathName() + "; \"$(touch " +
                      canary.getFullPathName() + ")";
    openWindow();
    session->processor.announcements = { { "held-1", "info", "Held", "In the list", "Open", link } };
    session->processor.lastAnnouncementFetchMs = juce::Time::currentTimeMillis();
    ASSERT_TRUE (runPostedCalls());
    ASSERT_NE (banner(), nullptr);

    pressLink();
    ASSERT_TRUE (opener.waitForOpeners());
    ASSERT_TRUE (runPostedCalls());

    EXPECT_EQ (opener.calls(), opened (link.toStdString()));
    EXPECT_FALSE (canary.exists());
    EXPECT_EQ (log.all(),
               (Events { "shown held-1", "banner at 10 5 393 50", "clicked held-1", "banner deleted" }));
}

namespace
{
struct LinkCase
{
    const char* name;
    // As the list answer writes it; CANARY stands for the canary file's full path.
    const char* inBody;
    // What the opener must receive as its one argument, or nullptr when nothing may open.
    const char* opens;
};

void PrintTo (const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class BannerLinks : public BannerRoad, public testing::WithParamInterface<LinkCase>
{
};
} // namespace

// Whatever the link, the press reports "clicked" and closes the banner; only http and https addresses open,
// and those reach the opener as they stand, with nothing of them run as a command.
TEST_P (BannerLinks, OpenOnlyWebAddressesAndNeverRunWhatTheyHold)
{
    const auto& c = GetParam();
    const auto canary = opener.file ("CANARY").getFullPathName();
    const auto replaced = [&canary] (const char* text)
    { return juce::String::fromUTF8 (text).replace ("CANARY", canary); };
    server.answerWithBody (oneEntryBody ("link-1", replaced (c.inBody)));

    openWindow();
    ASSERT_TRUE (runPostedCalls());
    ASSERT_NE (banner(), nullptr);
    pressLink();

    if (c.opens != nullptr)
    {
        ASSERT_TRUE (opener.waitForOpeners());
        EXPECT_EQ (opener.calls(), opened (replaced (c.opens).toStdString()));
    }
    else
    {
        EXPECT_FALSE (opener.waitForOpeners());
        EXPECT_TRUE (opener.calls().empty());
    }

    ASSERT_TRUE (runPostedCalls());
    EXPECT_EQ (log.all(), (Events { "list", "shown link-1", "banner at 10 5 393 50", "clicked link-1",
                                    "banner deleted" }));
    EXPECT_FALSE (editor().bannerVisible);
    EXPECT_FALSE (opener.file ("CANARY").exists());
}

INSTANTIATE_TEST_SUITE_P (
    Addresses, BannerLinks,
    testing::Values (
        LinkCase { "https", "https://halvane.audio/news", "https://halvane.audio/news" },
        LinkCase { "http", "http://halvane.audio/news", "http://halvane.audio/news" },
        LinkCase { "upperCaseScheme", "HTTPS://HALVANE.AUDIO/NEWS", "HTTPS://HALVANE.AUDIO/NEWS" },
        LinkCase { "mixedCaseScheme", "hTtP://halvane.audio/", "hTtP://halvane.audio/" },
        LinkCase { "commandSubstitution", "https://example.test/$(touch CANARY)",
                   "https://example.test/$(touch CANARY)" },
        LinkCase { "backticks", "https://example.test/`touch CANARY`",
                   "https://example.test/`touch CANARY`" },
        LinkCase { "singleQuotes", "https://example.test/'; touch CANARY; '",
                   "https://example.test/'; touch CANARY; '" },
        // The list's scan ends a value at the first double quote and keeps the backslash before it.
        LinkCase { "escapedDoubleQuote", "https://example.test/a\\\"; touch CANARY; \\\"",
                   "https://example.test/a\\" },
        LinkCase { "semicolon", "https://example.test/a;touch CANARY",
                   "https://example.test/a;touch CANARY" },
        LinkCase { "ampersands", "https://example.test/?a=1&touch CANARY&b=2",
                   "https://example.test/?a=1&touch CANARY&b=2" },
        LinkCase { "spaces", "https://example.test/a b  c; touch CANARY",
                   "https://example.test/a b  c; touch CANARY" },
        LinkCase { "fileAddress", "file:///etc/passwd", nullptr },
        LinkCase { "mailAddress", "mailto:news@halvane.audio", nullptr },
        LinkCase { "bareName", "halvane.audio/news", nullptr }, LinkCase { "empty", "", nullptr },
        LinkCase { "schemeWordAlone", "https", nullptr },
        LinkCase { "script", "javascript:alert(1)", nullptr },
        LinkCase { "lookalikeScheme", "httpsx://halvane.audio", nullptr },
        LinkCase { "leadingSpace", " https://halvane.audio", nullptr },
        LinkCase { "anOption", "--help https://halvane.audio", nullptr },
        LinkCase { "aCommand", "touch CANARY", nullptr },
        LinkCase { "aCommandInASubstitution", "$(touch CANARY)", nullptr }),
    [] (const testing::TestParamInfo<LinkCase>& testCase) { return std::string (testCase.param.name); });

namespace
{
struct StallCase
{
    const char* name;
    AnnouncementServer::Response (*fault)();
    bool listDue; // false: the list is in the processor already, and only the reports stall
};

void PrintTo (const StallCase& c, std::ostream* out)
{
    *out << c.name;
}

AnnouncementServer::Response stalled()
{
    AnnouncementServer::Response response;
    response.body = AnnouncementServer::exampleBody();
    response.delayMs = 60000;
    return response;
}

AnnouncementServer::Response trickled()
{
    AnnouncementServer::Response response;
    response.body = AnnouncementServer::exampleBody();
    response.bytesPerSecond = 20;
    return response;
}

class StallingServer : public BannerRoad, public testing::WithParamInterface<StallCase>
{
protected:
    // Runs the posted calls in short slices and returns the longest slice: how long the window was held.
    double longestHoldWhileRunningPostedCalls()
    {
        const auto ran = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([ran] { *ran = true; });
        auto longest = 0.0;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;

        while (!*ran && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            longest = std::max (longest, juce::Time::getMillisecondCounterHiRes() - start);
        }

        EXPECT_TRUE (*ran);
        return longest;
    }
};
} // namespace

// Each request holds the window at most for its own deadline; in between the window is its own again.
TEST_P (StallingServer, HoldsTheWindowNoLongerThanEachRequestsDeadline)
{
    const auto& c = GetParam();
    server.answerWith (c.fault());
    openWindow();

    if (!c.listDue)
    {
        session->processor.announcements = { { "held-1", "info", "Held", "In the list", "Open",
                                               "mailto:x" } };
        session->processor.lastAnnouncementFetchMs = juce::Time::currentTimeMillis();
    }

    // The list request, if due, and the "shown" report, if there is a banner.
    EXPECT_LT (longestHoldWhileRunningPostedCalls(), c.listDue ? listGiveUpMs : reportGiveUpMs);

    if (c.listDue)
    {
        // No list came back: nothing to show, nothing to report.
        EXPECT_EQ (log.all(), Events { "list" });
        EXPECT_EQ (banner(), nullptr);
        return;
    }

    EXPECT_EQ (log.all(), (Events { "shown held-1", "banner at 10 5 393 50" }));
    ASSERT_NE (banner(), nullptr);

    pressClose();
    EXPECT_LT (longestHoldWhileRunningPostedCalls(), reportGiveUpMs);
    EXPECT_EQ (log.all(),
               (Events { "shown held-1", "banner at 10 5 393 50", "dismissed held-1", "banner deleted" }));
    EXPECT_FALSE (editor().bannerVisible);
}

INSTANTIATE_TEST_SUITE_P (Faults, StallingServer,
                          testing::Values (StallCase { "listNeverAnswered", stalled, true },
                                           StallCase { "listTrickled", trickled, true },
                                           StallCase { "reportsNeverAnswered", stalled, false },
                                           StallCase { "reportsTrickled", trickled, false }),
                          [] (const testing::TestParamInfo<StallCase>& testCase)
                          { return std::string (testCase.param.name); });
