#include "announcements/AnnouncementBanner.h"
#include "announcements/BannerGeometry.h"
#include "helpers/MouseEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

const Announcement welcome { "welcome-1",          "info",
                             "Welcome to ORVANTE", "Thanks for riding with us.",
                             "Read more",          "https://halvane.audio/news" };

constexpr juce::uint32 panel = 0xFFF0EBE5;

// Counts the repaints that reach the banner: the framework tells a component's cached image of every one,
// also while the component is on no screen.
struct RepaintCounter final : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}

    // Installed on a component (which owns it from then on), counting from zero.
    static RepaintCounter& installOn (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage (counter);
        counter->count = 0;
        return *counter;
    }

    int count = 0;
};

// A banner at a size, filled and visible, that records what its callbacks are called with.
struct BannerUnderTest
{
    BannerUnderTest (int width, int height, const Announcement& shown = welcome)
    {
        banner.setAnnouncement (shown);
        banner.setVisible (true);
        banner.setSize (width, height);
        banner.onDismiss = [this] (const juce::String& id)
        { calls.push_back ("dismiss " + id.toStdString()); };
        banner.onLinkClicked = [this] (const juce::String& url)
        { calls.push_back ("link " + url.toStdString()); };
    }

    void press (juce::Point<int> position) { banner.mouseDown (mouseEvent (banner, position, leftButton)); }
    void move (juce::Point<int> position) { banner.mouseMove (mouseEvent (banner, position)); }

    bool showsPointingHand()
    {
        return banner.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, banner.getWidth(), banner.getHeight(), true);
        juce::Graphics g (image);
        banner.paint (g);
        return image;
    }

    AnnouncementBanner banner;
    std::vector<std::string> calls;
};

int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// Drawn on: clearly darker or redder than the panel.
bool isInk (const juce::Image& image, int x, int y)
{
    return channelDistance (image.getPixelAt (x, y), juce::Colour (panel)) > 40;
}

int inkIn (const juce::Image& image, Rect area)
{
    auto count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isInk (image, x, y) ? 1 : 0;

    return count;
}

// The leftmost and rightmost inked columns of an area, or (-1, -1).
std::pair<int, int> inkColumns (const juce::Image& image, Rect area)
{
    std::pair<int, int> columns { -1, -1 };

    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (isInk (image, x, y))
            {
                columns.first = columns.first < 0 ? x : columns.first;
                columns.second = x;
            }

    return columns;
}

struct GeometryCase
{
    int width;
    int height;
    Rect close;
    Rect link;
    Rect title;
    Rect message;
    juce::Point<int> underline;
};

void PrintTo (const GeometryCase& c, std::ostream* out)
{
    *out << c.width << " x " << c.height;
}

class BannerGeometry : public testing::TestWithParam<GeometryCase>
{
};
} // namespace

// Worked out by hand from the banner's rules: close strip min(W, 40) at the right with a 30 x 30 square
// centred in it, the link area 150 wide left of it less 10 on each side, the text column from x 15 and
// max(0, rest - 30) - 120 wide, title and message in bands of up to 30 rows, the underline 8 below the
// link area's centre.
TEST_P (BannerGeometry, AreasFollowTheBannersSize)
{
    const auto& c = GetParam();
    AnnouncementBanner banner;
    banner.setSize (c.width, c.height);

    EXPECT_EQ (banner.closeBounds, c.close);
    EXPECT_EQ (banner.linkBounds, c.link);
    EXPECT_EQ (bannergeometry::titleArea (c.width, c.height), c.title);
    EXPECT_EQ (bannergeometry::messageArea (c.width, c.height), c.message);
    EXPECT_EQ (bannergeometry::underlineCentre (banner.linkBounds), c.underline);
}

INSTANTIATE_TEST_SUITE_P (
    Sizes, BannerGeometry,
    testing::Values (
        // In the window; the text column and the link area overlap by 5 pixels (x 213 to 217).
        GeometryCase { 393,
                       50,
                       { 358, 10, 30, 30 },
                       { 213, 0, 130, 50 },
                       { 15, 2, 203, 26 },
                       { 15, 32, 203, 16 },
                       { 278, 33 } },
        // The text column's last pixel, then none.
        GeometryCase { 191,
                       50,
                       { 156, 10, 30, 30 },
                       { 11, 0, 130, 50 },
                       { 15, 2, 1, 26 },
                       { 15, 32, 1, 16 },
                       { 76, 33 } },
        GeometryCase { 190,
                       50,
                       { 155, 10, 30, 30 },
                       { 10, 0, 130, 50 },
                       { 15, 2, 0, 26 },
                       { 15, 32, 0, 16 },
                       { 75, 33 } },
        // The link area's last pixel, then none.
        GeometryCase { 61,
                       50,
                       { 26, 10, 30, 30 },
                       { 10, 0, 1, 50 },
                       { 15, 2, -120, 26 },
                       { 15, 32, -120, 16 },
                       { 10, 33 } },
        GeometryCase { 60,
                       50,
                       { 25, 10, 30, 30 },
                       { 10, 0, 0, 50 },
                       { 15, 2, -120, 26 },
                       { 15, 32, -120, 16 },
                       { 10, 33 } },
        // The close strip is the whole banner.
        GeometryCase { 30,
                       50,
                       { 0, 10, 30, 30 },
                       { 10, 0, 0, 50 },
                       { 15, 2, -120, 26 },
                       { 15, 32, -120, 16 },
                       { 10, 33 } },
        // Lower than the close square: it reaches 5 rows above and below, and the message has no rows.
        GeometryCase { 393,
                       20,
                       { 358, -5, 30, 30 },
                       { 213, 0, 130, 20 },
                       { 15, 2, 203, 16 },
                       { 15, 22, 203, 0 },
                       { 278, 18 } },
        // (25 - 30) / 2 truncates toward zero, to -2.
        GeometryCase { 393,
                       25,
                       { 358, -2, 30, 30 },
                       { 213, 0, 130, 25 },
                       { 15, 2, 203, 21 },
                       { 15, 27, 203, 0 },
                       { 278, 20 } }),
    [] (const testing::TestParamInfo<GeometryCase>& testCase)
    { return std::to_string (testCase.param.width) + "x" + std::to_string (testCase.param.height); });

TEST (AnnouncementBanner, StartsEmptyOpaqueAndWithTheNormalCursor)
{
    AnnouncementBanner banner;

    EXPECT_TRUE (banner.isOpaque());
    EXPECT_EQ (banner.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (banner.onLinkClicked, nullptr);
    EXPECT_EQ (banner.onDismiss, nullptr);
    EXPECT_TRUE (banner.announcement.id.isEmpty() && banner.announcement.linkUrl.isEmpty());
    EXPECT_EQ (banner.closeBounds, Rect());
    EXPECT_EQ (banner.linkBounds, Rect());
    EXPECT_FALSE (banner.closeHovered);
    EXPECT_FALSE (banner.linkHovered);

    // Before its first layout no press reaches anything.
    auto called = false;
    banner.onDismiss = [&called] (const juce::String&) { called = true; };
    banner.onLinkClicked = [&called] (const juce::String&) { called = true; };
    banner.mouseDown (mouseEvent (banner, { 0, 0 }, leftButton));
    EXPECT_FALSE (called);
}

TEST (AnnouncementBanner, KeepsACopyOfTheAnnouncementAndRepaintsForIt)
{
    AnnouncementBanner banner;
    banner.setVisible (true);
    auto* repaints = &RepaintCounter::installOn (banner);

    // The instrument first: a repaint is seen.
    banner.repaint();
    ASSERT_EQ (repaints->count, 1);

    auto shown = welcome;
    banner.setAnnouncement (shown);
    shown.linkUrl = "https://elsewhere.example";

    EXPECT_EQ (repaints->count, 2);
    EXPECT_EQ (banner.announcement.linkUrl, welcome.linkUrl);
    EXPECT_EQ (banner.announcement.title, welcome.title);
}

namespace
{
struct PressCase
{
    const char* name;
    int width;
    int height;
    juce::Point<int> at;
    const char* expected; // the recorded call, or "" for none
};

void PrintTo (const PressCase& c, std::ostream* out)
{
    *out << c.name;
}

class BannerPress : public testing::TestWithParam<PressCase>
{
};
} // namespace

TEST_P (BannerPress, ReachesTheCloseMarkTheLinkOrNothing)
{
    const auto& c = GetParam();
    BannerUnderTest b (c.width, c.height);

    b.press (c.at);

    const auto expected = std::string (c.expected).empty() ? std::vector<std::string>()
                                                           : std::vector<std::string> { c.expected };
    EXPECT_EQ (b.calls, expected);
}

INSTANTIATE_TEST_SUITE_P (
    Points, BannerPress,
    testing::Values (
        // At 393 x 50: the close square (358, 10, 30, 30) and the link area (213, 0, 130, 50).
        PressCase { "closeTopLeft", 393, 50, { 358, 10 }, "dismiss welcome-1" },
        PressCase { "closeBottomRight", 393, 50, { 387, 39 }, "dismiss welcome-1" },
        PressCase { "rightOfClose", 393, 50, { 388, 25 }, "" },
        PressCase { "aboveClose", 393, 50, { 373, 9 }, "" },
        PressCase { "belowClose", 393, 50, { 373, 40 }, "" },
        PressCase { "betweenLinkAndClose", 393, 50, { 350, 25 }, "" },
        PressCase { "linkTopLeft", 393, 50, { 213, 0 }, "link https://halvane.audio/news" },
        PressCase { "linkBottomRight", 393, 50, { 342, 49 }, "link https://halvane.audio/news" },
        PressCase { "rightOfLink", 393, 50, { 343, 25 }, "" },
        PressCase { "leftOfLink", 393, 50, { 212, 25 }, "" }, PressCase { "title", 393, 50, { 60, 15 }, "" },
        PressCase { "message", 393, 50, { 60, 40 }, "" },
        // Only the close mark is left at a width of 30.
        PressCase { "narrowClose", 30, 50, { 0, 10 }, "dismiss welcome-1" },
        PressCase { "narrowWhereTheLinkWas", 30, 50, { 10, 5 }, "" },
        PressCase { "narrowCloseEdge", 30, 50, { 29, 39 }, "dismiss welcome-1" },
        // At a height of 20 the close square runs from y -5 to 24.
        PressCase { "lowCloseTop", 393, 20, { 370, 0 }, "dismiss welcome-1" },
        PressCase { "lowCloseBottom", 393, 20, { 370, 19 }, "dismiss welcome-1" },
        PressCase { "lowLink", 393, 20, { 278, 19 }, "link https://halvane.audio/news" }),
    [] (const testing::TestParamInfo<PressCase>& testCase) { return std::string (testCase.param.name); });

TEST (BannerPress, OnlyPressesInsideTheBannerReachItsCloseMark)
{
    // A banner of height 20 in a parent, as the window holds it.
    juce::Component parent;
    parent.setBounds (0, 0, 413, 100);
    BannerUnderTest b (393, 20);
    parent.addAndMakeVisible (b.banner);
    b.banner.setTopLeftPosition (10, 5);
    parent.setVisible (true);

    // The close square reaches y 29 in the parent; below the banner the parent gets the press.
    EXPECT_EQ (parent.getComponentAt (380, 24), &b.banner);
    EXPECT_EQ (parent.getComponentAt (380, 25), &parent);
    EXPECT_EQ (parent.getComponentAt (380, 4), &parent);
}

TEST (BannerPress, AnEmptyCallbackMakesItsPressNothing)
{
    BannerUnderTest b (393, 50);

    // The close mark comes first even with nothing to call: the press does not fall through to the link.
    b.banner.onDismiss = nullptr;
    b.press ({ 370, 25 });
    EXPECT_TRUE (b.calls.empty());

    b.banner.onLinkClicked = nullptr;
    b.press ({ 278, 25 });
    b.press ({ 370, 25 });
    EXPECT_TRUE (b.calls.empty());
}

TEST (BannerPress, AnEmptyLinkLabelStillOpensTheLink)
{
    auto unlabelled = welcome;
    unlabelled.linkText = {};
    BannerUnderTest b (393, 50, unlabelled);

    b.press ({ 278, 25 });

    EXPECT_EQ (b.calls, std::vector<std::string> { "link https://halvane.audio/news" });
}

TEST (BannerHover, RepaintsWhenAnAreaIsEnteredOrLeftAndShowsTheHandOverEither)
{
    BannerUnderTest b (393, 50);
    auto* repaints = &RepaintCounter::installOn (b.banner);

    const struct
    {
        const char* where;
        juce::Point<int> at;
        int repaintsAfter;
        bool link;
        bool close;
    } moves[] = {
        { "over the title", { 60, 15 }, 0, false, false },
        { "into the link area", { 278, 25 }, 1, true, false },
        { "within the link area", { 214, 3 }, 1, true, false },
        { "straight onto the close mark", { 370, 25 }, 2, false, true },
        { "within the close mark", { 387, 39 }, 2, false, true },
        { "off the close mark", { 388, 39 }, 3, false, false },
        { "elsewhere again", { 0, 0 }, 3, false, false },
        { "onto the link's last pixel", { 342, 49 }, 4, true, false },
    };

    EXPECT_FALSE (b.showsPointingHand());

    for (const auto& m : moves)
    {
        SCOPED_TRACE (m.where);
        b.move (m.at);
        EXPECT_EQ (repaints->count, m.repaintsAfter);
        EXPECT_EQ (b.banner.linkHovered, m.link);
        EXPECT_EQ (b.banner.closeHovered, m.close);
        EXPECT_EQ (b.showsPointingHand(), m.link || m.close);
    }

    // A new layout keeps the flags until the next move.
    b.banner.setSize (200, 50);
    EXPECT_TRUE (b.banner.linkHovered);
}

TEST (BannerPicture, DrawsThePanelTextsLinkAndCloseMarkInTheirAreas)
{
    BannerUnderTest b (393, 50);
    const auto picture = b.paint();

    // The panel, and outside its rounded corner the window's surround colour.
    EXPECT_LE (channelDistance (picture.getPixelAt (350, 45), juce::Colour (panel)), 1);
    EXPECT_EQ (picture.getPixelAt (0, 0).getARGB(), 0xFFC8B9AAu);
    EXPECT_EQ (picture.getPixelAt (392, 49).getARGB(), 0xFFC8B9AAu);
    EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 255);

    // The border: 0xFF696865 at 30 % over the panel on the edge rows and columns, about 0xC6C1BC.
    for (const auto edge : { juce::Point<int> (100, 0), juce::Point<int> (100, 49), juce::Point<int> (0, 25),
                             juce::Point<int> (392, 25) })
    {
        const auto expected = juce::Colour (panel).interpolatedWith (juce::Colour (0xFF696865), 0.3f);
        EXPECT_LE (channelDistance (picture.getPixelAt (edge.x, edge.y), expected), 6) << edge.toString();
    }

    // Title above message in the text column, nothing left of it but the border.
    EXPECT_GT (inkIn (picture, { 15, 2, 203, 26 }), 100);
    EXPECT_GT (inkIn (picture, { 15, 32, 203, 16 }), 50);
    EXPECT_EQ (inkIn (picture, { 1, 1, 14, 48 }), 0);
    EXPECT_EQ (inkIn (picture, { 15, 28, 150, 4 }), 0);

    // The link label and the close mark in their areas, nothing between them.
    EXPECT_GT (inkIn (picture, { 219, 0, 124, 31 }), 50);
    EXPECT_GT (inkIn (picture, { 358, 10, 30, 30 }), 30);
    EXPECT_EQ (inkIn (picture, { 343, 1, 15, 48 }), 0);

    // The underline: on rows 32 and 33 (a 1-pixel line centred on y 33) under the label's middle, and as
    // wide as the label within 3 pixels.
    EXPECT_TRUE (isInk (picture, 278, 32) && isInk (picture, 278, 33));
    EXPECT_FALSE (isInk (picture, 278, 31) || isInk (picture, 278, 34));
    const auto label = inkColumns (picture, { 219, 1, 124, 30 });
    const auto line = inkColumns (picture, { 219, 32, 124, 2 });
    EXPECT_NEAR (line.first, label.first, 3);
    EXPECT_NEAR (line.second, label.second, 3);
    EXPECT_NEAR ((line.first + line.second) / 2, 278, 2);
}

TEST (BannerPicture, TheHoveredLinkDarkensAndTheHoveredCloseMarkTurnsRed)
{
    BannerUnderTest b (393, 50);
    const Rect labelArea { 213, 0, 130, 31 };
    const Rect closeArea { 358, 10, 30, 30 };

    const auto darkest = [] (const juce::Image& picture, Rect area)
    {
        auto result = juce::Colours::white;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (picture.getPixelAt (x, y).getBrightness() < result.getBrightness())
                    result = picture.getPixelAt (x, y);

        return result;
    };
    const auto redPixels = [] (const juce::Image& picture, Rect area)
    {
        auto count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                count += c.getRed() > 230 && c.getGreen() < 40 && c.getBlue() < 40 ? 1 : 0;
            }

        return count;
    };

    // Glyph cores are fully covered; 8 levels allow for the odd pixel that is not.
    auto picture = b.paint();
    EXPECT_LE (channelDistance (darkest (picture, labelArea), juce::Colour (0xFF696865)), 8);
    EXPECT_LE (channelDistance (darkest (picture, closeArea),
                                juce::Colour (panel).interpolatedWith (juce::Colour (0xFF696865), 0.7f)),
               8);
    EXPECT_EQ (redPixels (picture, closeArea), 0);

    b.move ({ 278, 25 });
    picture = b.paint();
    EXPECT_LE (channelDistance (darkest (picture, labelArea), juce::Colour (0xFF3C3C3C)), 8);
    EXPECT_EQ (redPixels (picture, closeArea), 0);

    b.move ({ 370, 25 });
    picture = b.paint();
    EXPECT_LE (channelDistance (darkest (picture, labelArea), juce::Colour (0xFF696865)), 8);
    EXPECT_GT (redPixels (picture, closeArea), 20);
}

TEST (BannerPicture, ALongLinkLabelIsShortenedWhileItsUnderlineKeepsTheFullWidth)
{
    const Announcement longLabel {
        "a", "", "", "", "Read the whole story of this release", "https://x.example"
    };
    BannerUnderTest b (393, 50, longLabel);
    const auto picture = b.paint();

    // The label stays inside the link area (213 to 342); its underline reaches out on both sides.
    EXPECT_GT (inkIn (picture, { 213, 1, 130, 30 }), 50);
    EXPECT_EQ (inkIn (picture, { 1, 1, 212, 30 }), 0);
    EXPECT_EQ (inkIn (picture, { 343, 1, 15, 30 }), 0);

    const auto line = inkColumns (picture, { 1, 32, 357, 2 });
    EXPECT_LT (line.first, 213);
    EXPECT_GT (line.second, 342);
}

TEST (BannerPicture, NarrowBannersDropTheTextsAndThenTheLinkLabel)
{
    // At 190 the text column has no width: nothing but the panel left of the close mark (155, 10, 30, 30).
    auto noLink = welcome;
    noLink.linkText = {};
    BannerUnderTest texts (190, 50, noLink);
    EXPECT_EQ (inkIn (texts.paint(), { 1, 1, 154, 48 }), 0);

    BannerUnderTest withTexts (191, 50, noLink);
    EXPECT_GT (inkIn (withTexts.paint(), { 1, 1, 154, 48 }), 0);

    // At 60 the link area has no width: no label above the underline's rows, left of the close mark (x 25).
    BannerUnderTest link (60, 50);
    EXPECT_EQ (inkIn (link.paint(), { 1, 1, 24, 30 }), 0);
}
