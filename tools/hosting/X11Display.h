#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

// A connection of our own to the X display that the windows are on: it reads a window's pixels off the
// screen and moves and presses the pointer through the XTEST extension, so that the events reach the
// windows as a user's would, whichever process owns them.
class X11Display final
{
public:
    X11Display();
    ~X11Display();

    // Fails with the reason when there is no display to open or it cannot show the windows. Call it before
    // the framework starts, so that the display holds the names the framework's windows use.
    juce::Result open();

    // The sizes of the windows on screen that a plug-in has placed inside the host's embedding window within
    // this top-level window; empty while the window or the plug-in's view is not shown.
    juce::Array<juce::Rectangle<int>> embeddedWindowSizes (void* nativeWindow);

    // The window's pixels as they are on screen, child windows included; invalid when they cannot be read.
    juce::Image capture (void* nativeWindow, juce::Rectangle<int> area);

    // Where a point of the window lies on the screen, as the server places the window.
    juce::Point<int> toScreen (void* nativeWindow, juce::Point<int> position);

    // Screen coordinates; each call waits until the server has handled the event.
    void movePointer (juce::Point<int> screenPosition);
    void pressButton (int button);
    void releaseButton (int button);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (X11Display)
};
