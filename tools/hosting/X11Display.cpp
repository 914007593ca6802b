/*
 * On Linux, this code uses its own X connection to measure windows nested in a given window, copy
 * pixels off the screen and inject pointer events. open() must succeed first, because it creates
 * the connection that the other methods dereference without a check. To click, a window position
 * goes through toScreen() to movePointer(), followed by a press and a release. On other platforms
 * open() fails and the remaining methods need no connection.
 */
#include "X11Display.h"

#if JUCE_LINUX

// After the framework's headers: the X headers define macros (None, Bool, Status) that clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <vector>

// Owns the display: destroying it closes the connection, which is also how a check that fails in
// open() cleans up.
struct X11Display::Connection
{
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
};

namespace
{
Window windowOf (void* nativeWindow)
{
    // An X window id is a number carried in the pointer's bits, so the pointer is converted and
    // never dereferenced.
    return static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindow));
}

// IsViewable requires all ancestors to be mapped too, so a mapped window under a hidden parent
// does not count.
bool isViewable (Display* display, Window window, XWindowAttributes& attributes)
{
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Walks depth first, adding a parent before its children. For a chain top-level, embedder, view,
// inner, the embedder is found at depth 0 and skipped, while view and inner are found at depths 1
// and 2 and added. The limit ends the walk five levels below the top-level window.
void collectViewable (Display* display, Window window, int depth, juce::Array<juce::Rectangle<int>>& sizes)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (depth > 4 || XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    // Copied so that Xlib's list is freed before the recursion; without children, the null pointer
    // and zero count give an empty vector.
    std::vector<Window> found (children, children + count);

    if (children != nullptr)
        XFree (children);

    for (auto child : found)
    {
        XWindowAttributes attributes;

        if (!isViewable (display, child, attributes))
            continue;

        // Depth 1 is the host's embedding window; the plug-in's own windows lie inside it.
        if (depth >= 1)
            sizes.add ({ attributes.width, attributes.height });

        collectViewable (display, child, depth + 1, sizes);
    }
}

// Scales the bits under mask to 0 to 255; they must be contiguous. With mask 0xff0000 and pixel
// 0x336699, shift ends at 16 and mask at 0xff, so the value is 0x33 and the result 51. With a
// 10-bit mask, 1023 * 255 / 1023 gives 255.
std::uint8_t channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit to find, so the loop below would never end.
    if (mask == 0)
        return 0;

    auto shift = 0;

    while ((mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    const auto value = (pixel >> shift) & mask;
    return static_cast<std::uint8_t> (value * 255 / mask);
}
} // namespace

X11Display::X11Display() = default;

// Defined here because the unique_ptr needs the complete Connection to delete it.
X11Display::~X11Display() = default;

juce::Result X11Display::open()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
        return juce::Result::fail ("no display: DISPLAY is not set (run it on a desktop, or under xvfb-run)");

    auto opened = std::make_unique<Connection>();
    opened->display = XOpenDisplay (nullptr);

    if (opened->display == nullptr)
        return juce::Result::fail (juce::String ("no display: cannot open the X display \"") + name + "\"");

    const auto depth = DefaultDepth (opened->display, DefaultScreen (opened->display));

    if (depth < 24)
        return juce::Result::fail ("the X display \"" + juce::String (name) + "\" has " +
                                   juce::String (depth) +
                                   "-bit colour; the window needs 24 bits (for Xvfb: -screen 0 1024x768x24)");

    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;

    if (!XTestQueryExtension (opened->display, &eventBase, &errorBase, &major, &minor))
        return juce::Result::fail ("the X display \"" + juce::String (name) + "\" has no XTEST extension");

    // The framework (7.0.5) looks these up without creating them, and a display without a window manager
    // has none of them yet: its windows would then carry atom 0 and the server would refuse them.
    for (const auto* atom :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
           "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (opened->display, atom, False);

    XSync (opened->display, False);
    // Stored after the checks have passed, so a failed open() leaves the member as it was.
    connection = std::move (opened);
    return juce::Result::ok();
}

juce::Array<juce::Rectangle<int>> X11Display::embeddedWindowSizes (void* nativeWindow)
{
    juce::Array<juce::Rectangle<int>> sizes;
    XWindowAttributes attributes;

    if (isViewable (connection->display, windowOf (nativeWindow), attributes))
        collectViewable (connection->display, windowOf (nativeWindow), 0, sizes);

    return sizes;
}

juce::Image X11Display::capture (void* nativeWindow, juce::Rectangle<int> area)
{
    auto* display = connection->display;
    XSync (display, False);

    // The area is relative to the window's origin and must lie on the screen and within the
    // window, borders included, or the server answers BadMatch.
    auto* image = XGetImage (display, windowOf (nativeWindow), area.getX(), area.getY(),
                             static_cast<unsigned int> (area.getWidth()),
                             static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    // Left uncleared, since the loops below write each pixel as an opaque colour.
    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            pixels.setPixelColour (x, y,
                                   juce::Colour (channel (pixel, image->red_mask),
                                                 channel (pixel, image->green_mask),
                                                 channel (pixel, image->blue_mask)));
        }
    }

    XDestroyImage (image);
    return picture;
}

juce::Point<int> X11Display::toScreen (void* nativeWindow, juce::Point<int> position)
{
    auto* display = connection->display;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates (display, windowOf (nativeWindow), DefaultRootWindow (display), position.x,
                           position.y, &x, &y, &child);
    return { x, y };
}

void X11Display::movePointer (juce::Point<int> screenPosition)
{
    // Here -1 means the screen the pointer is already on, and CurrentTime means no delay.
    XTestFakeMotionEvent (connection->display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XSync (connection->display, False);
}

// The button stays down until releaseButton() is called with the same number.
void X11Display::pressButton (int button)
{
    XTestFakeButtonEvent (connection->display, static_cast<unsigned int> (button), True, CurrentTime);
    XSync (connection->display, False);
}

void X11Display::releaseButton (int button)
{
    XTestFakeButtonEvent (connection->display, static_cast<unsigned int> (button), False, CurrentTime);
    XSync (connection->display, False);
}

#else

// Elsewhere there is no X display: the snapshot says so and the rest of the tool works as before.
struct X11Display::Connection
{
};

X11Display::X11Display() = default;
X11Display::~X11Display() = default;

juce::Result X11Display::open()
{
    return juce::Result::fail (
        "taking a snapshot of the window needs an X11 display, which this system does not have");
}

juce::Array<juce::Rectangle<int>> X11Display::embeddedWindowSizes (void*)
{
    return {};
}

juce::Image X11Display::capture (void*, juce::Rectangle<int>)
{
    return {};
}

juce::Point<int> X11Display::toScreen (void*, juce::Point<int> position)
{
    return position;
}

void X11Display::movePointer (juce::Point<int>) {}
void X11Display::pressButton (int) {}
void X11Display::releaseButton (int) {}

#endif
