#include "BannerTestSupport.h"
#include "helpers/HostedPlugin.h"
#include "helpers/StandInOpener.h"
#include "helpers/TestDisplay.h"
#include "host/HostToolRun.h"
#include "tools/hosting/EditorWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace bannertests;

namespace
{
using Events = std::vector<std::string>;

const juce::Rectangle<int> bannerArea (10, 5, 393, 50);
const juce::Rectangle<int> windowSize (413, 438);
const juce::Colour panelColour (0xFFF0EBE5);

// The share of the banner's area that shows its light panel. The glow above the banner may lighten it a
// little; the window's own picture there (surround, device body, maker's mark) is far darker.
double panelShare (const juce::Image& picture)
{
    auto count = 0;

    for (int y = bannerArea.getY(); y < bannerArea.getBottom(); ++y)
        for (int x = bannerArea.getX(); x < bannerArea.getRight(); ++x)
        {
            const auto pixel = picture.getPixelAt (x, y);
            const auto distance = std::max ({ std::abs (pixel.getRed() - panelColour.getRed()),
                                              std::abs (pixel.getGreen() - panelColour.getGreen()),
                                              std::abs (pixel.getBlue() - panelColour.getBlue()) });
            count += distance <= 16 ? 1 : 0;
        }

    return static_cast<double> (count) / static_cast<double> (bannerArea.getWidth() * bannerArea.getHeight());
}

bool logHas (const EventLog& log, const std::string& event)
{
    const auto events = log.all();
    return std::find (events.begin(), events.end(), event) != events.end();
}

// The texts, link and close mark cover less than a fifth of the banner.
constexpr double bannerShownShare = 0.8;
constexpr double bannerAbsentShare = 0.05;
} // namespace

// orvante-host snapshot opens the built bundle's window the way a host does; the stand-in server is named to
// it through the environment that it inherits.
TEST (BannerSnapshot, ShowsTheBannerWhenTheWindowOpensAgainstTheStandInServer)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvante-banner-snapshot-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto withServer = folder.getChildFile ("banner.png");
    const auto withoutServer = folder.getChildFile ("no-banner.png");

    {
        EventLog log;
        LoopbackServer server (log);
        ASSERT_TRUE (server.started);

        const auto run =
            hosttool::runTool ({ "snapshot", withServer.getFullPathName(), "--after-ms", "1000" });
        ASSERT_EQ (run.exitCode, 0) << run.text;
        EXPECT_EQ (log.all(), (Events { "list", "shown welcome-1" }));
    }

    const auto run =
        hosttool::runTool ({ "snapshot", withoutServer.getFullPathName(), "--after-ms", "1000" });
    ASSERT_EQ (run.exitCode, 0) << run.text;

    const auto shown = juce::ImageFileFormat::loadFrom (withServer);
    const auto absent = juce::ImageFileFormat::loadFrom (withoutServer);
    folder.deleteRecursively();
    ASSERT_EQ (shown.getBounds(), windowSize);
    ASSERT_EQ (absent.getBounds(), windowSize);

    EXPECT_GT (panelShare (shown), bannerShownShare);
    EXPECT_LT (panelShare (absent), bannerAbsentShare);

    // Below the banner the two pictures are the same window.
    const auto belowShown = shown.getPixelAt (60, 300);
    const auto belowAbsent = absent.getPixelAt (60, 300);
    EXPECT_NEAR (belowShown.getBrightness(), belowAbsent.getBrightness(), 0.05f);
}

namespace
{
// The bundle's window in a host window on the display, with presses through XTEST as a user makes them.
class HostedBanner : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (testdisplay::status().wasOk()) << testdisplay::status().getErrorMessage();
        ASSERT_TRUE (server.started);
        instance = hostedplugin::create (44100.0, 512);
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        instance.reset();
    }

    void openWindow()
    {
        window = EditorWindow::open (*instance, { 40, 30 });
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (waiting::dispatchUntil (
            [this]
            {
                return window->nativeHandle() != nullptr && testdisplay::display()
                                                                .embeddedWindowSizes (window->nativeHandle())
                                                                .contains (windowSize);
            }))
            << "the plug-in's window did not appear";
    }

    double shownShare()
    {
        return panelShare (testdisplay::display().capture (window->nativeHandle(), window->getLocalBounds()));
    }

    bool waitForBanner (bool shown)
    {
        return waiting::dispatchUntil (
            [this, shown]
            { return shown ? shownShare() > bannerShownShare : shownShare() < bannerAbsentShare; },
            15000);
    }

    void click (juce::Point<int> inWindow)
    {
        auto& display = testdisplay::display();
        display.movePointer (display.toScreen (window->nativeHandle(), inWindow));
        waiting::dispatchFor (100);
        display.pressButton (1);
        waiting::dispatchFor (50);
        display.releaseButton (1);
    }

    // Clicks until the report arrives: a window that has only just appeared on the display can miss a
    // synthetic press that comes at once (seen after another process's window went away), which a user
    // would simply repeat. A press that did arrive closes the banner, so no second one reaches it.
    bool clickUntilReported (juce::Point<int> inWindow, const char* report)
    {
        for (auto attempt = 0; attempt < 3; ++attempt)
        {
            click (inWindow);

            if (waiting::dispatchUntil ([this, report] { return logHas (log, report); }, 5000))
                return true;
        }

        return false;
    }

    StandInOpener opener;
    EventLog log;
    LoopbackServer server { log };
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

// The glow lies above the banner and passes the presses through; the instance keeps its list when its
// window is reopened.
TEST_F (HostedBanner, PressesThroughTheGlowCloseTheBannerAndOpenItsLink)
{
    openWindow();
    ASSERT_TRUE (waitForBanner (true));
    EXPECT_EQ (log.all(), (Events { "list", "shown welcome-1" }));

    // The close mark's centre: (373, 25) in the banner.
    EXPECT_TRUE (clickUntilReported ({ 383, 30 }, "dismissed welcome-1"));
    EXPECT_TRUE (waitForBanner (false));
    EXPECT_FALSE (opener.waitForOpeners());

    window.reset();
    log.clear();
    openWindow();
    ASSERT_TRUE (waitForBanner (true));
    EXPECT_EQ (log.all(), Events { "shown welcome-1" });

    // The link area's centre: (278, 25) in the banner.
    EXPECT_TRUE (clickUntilReported ({ 288, 30 }, "clicked welcome-1"));
    EXPECT_TRUE (waitForBanner (false));
    ASSERT_TRUE (opener.waitForOpeners());
    EXPECT_EQ (opener.calls(), std::vector<std::vector<std::string>> { { "https://halvane.audio/news" } });
}
