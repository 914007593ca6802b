/*
 * Shows one announcement and turns mouse presses into callbacks. The stored copy supplies the
 * texts, while two rectangles worked out whenever the size changes place the link and the close
 * mark. Painting and mouse handling share those rectangles, so the areas that react are the ones
 * the label and the mark are laid out in. Mouse moves set two hover flags, and the next paint
 * picks its colours from them.
 */
#include "AnnouncementBanner.h"

#include "BannerGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Colours are ARGB with alpha first: 0x4C makes the border about 30 percent opaque, and 0xB2 the
// resting close mark about 70 percent.
constexpr juce::uint32 panelColour = 0xFFF0EBE5;
constexpr juce::uint32 borderColour = 0x4C696865;
constexpr juce::uint32 textColour = 0xFF696865;
constexpr juce::uint32 linkHoverColour = 0xFF3C3C3C;
constexpr juce::uint32 closeHoverColour = 0xFFFF0000;
constexpr juce::uint32 closeColour = 0xB2696865;
// The banner is opaque, so nothing is drawn behind its rounded corners: they take the window's surround.
constexpr juce::uint32 cornerColour = 0xFFC8B9AA;

constexpr float cornerSize = 4.0f;
constexpr int textMaximumLines = 2;

// The framework's default sans-serif with its legacy metrics.
juce::Font titleFont()
{
    return juce::Font (14.0f, juce::Font::bold);
}

juce::Font messageFont()
{
    return juce::Font (12.0f, juce::Font::plain);
}

juce::Font linkFont()
{
    return juce::Font (13.0f, juce::Font::bold);
}

juce::Font closeFont()
{
    return juce::Font (18.0f, juce::Font::bold);
}
} // namespace

AnnouncementBanner::AnnouncementBanner()
{
    // An opaque component promises to cover its whole area itself; paint keeps that promise by
    // filling everything before it draws the rounded panel.
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

AnnouncementBanner::~AnnouncementBanner() = default;

void AnnouncementBanner::setAnnouncement (const Announcement& announcementToShow)
{
    announcement = announcementToShow;
    repaint();
}

void AnnouncementBanner::resized()
{
    // At 600 x 60 the close square starts at x 565, y 15, and the link area spans x 420 to 550
    // over the full height.
    closeBounds = bannergeometry::closeBounds (getWidth(), getHeight());
    linkBounds = bannergeometry::linkBounds (getWidth(), getHeight());
}

void AnnouncementBanner::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    g.fillAll (juce::Colour (cornerColour));

    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerSize);

    g.setColour (juce::Colour (borderColour));
    // The half-pixel inset puts the one-pixel stroke on pixel centres inside the bounds; the clamp
    // stops a zero size from giving negative lengths.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, width - 1.0f), std::max (0.0f, height - 1.0f),
                            cornerSize, 1.0f);

    paintTexts (g);
    paintLink (g);

    g.setFont (closeFont());
    g.setColour (juce::Colour (closeHovered ? closeHoverColour : closeColour));
    g.drawText ("X", closeBounds.toFloat(), juce::Justification::centred, true);
}

// Title over message in the left column; both go once the column has no width left.
void AnnouncementBanner::paintTexts (juce::Graphics& g)
{
    g.setColour (juce::Colour (textColour));

    const auto drawLines = [&g] (const juce::String& text, juce::Rectangle<int> area)
    {
        // The column width can be zero or negative: at width 190 it is 150 - 30 - 120 = 0, and the
        // area counts as empty.
        if (text.isNotEmpty() && !area.isEmpty())
            g.drawFittedText (text, area, juce::Justification::centredLeft, textMaximumLines);
    };

    g.setFont (titleFont());
    drawLines (announcement.title, bannergeometry::titleArea (getWidth(), getHeight()));

    g.setFont (messageFont());
    drawLines (announcement.message, bannergeometry::messageArea (getWidth(), getHeight()));
}

// The underline is a line of the whole label's width, also where the label itself is shortened.
void AnnouncementBanner::paintLink (juce::Graphics& g)
{
    const auto font = linkFont();
    g.setFont (font);
    g.setColour (juce::Colour (linkHovered ? linkHoverColour : textColour));
    g.drawText (announcement.linkText, linkBounds.toFloat(), juce::Justification::centred, true);

    // A label 61.3 pixels wide rounds up to 62, so the line runs 31 pixels to each side of the
    // centre.
    const auto labelWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (announcement.linkText)));
    const auto centre = bannergeometry::underlineCentre (linkBounds).toFloat();
    const auto halfWidth = static_cast<float> (labelWidth) * 0.5f;
    g.drawLine (centre.x - halfWidth, centre.y, centre.x + halfWidth, centre.y, 1.0f);
}

void AnnouncementBanner::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const auto wasCloseHovered = closeHovered;
    const auto wasLinkHovered = linkHovered;

    closeHovered = closeBounds.contains (position);
    linkHovered = linkBounds.contains (position);

    // Repaints on a change of hover state, not on every move.
    if (closeHovered != wasCloseHovered || linkHovered != wasLinkHovered)
        repaint();

    setMouseCursor (closeHovered || linkHovered ? juce::MouseCursor::PointingHandCursor
                                                : juce::MouseCursor::NormalCursor);
}

// Only the press counts. The close mark comes first, and a press on it never reaches the link.
void AnnouncementBanner::mouseDown (const juce::MouseEvent& event)
{
    // Tested afresh instead of reading the hover flags, so a press with no move before it still
    // lands correctly.
    const auto position = event.getPosition();

    if (closeBounds.contains (position))
    {
        // Calling an empty std::function would throw, hence the test. A press on the mark is used
        // up even with no handler set.
        if (onDismiss != nullptr)
            onDismiss (announcement.id);

        return;
    }

    if (linkBounds.contains (position) && onLinkClicked != nullptr)
        onLinkClicked (announcement.linkUrl);
}
