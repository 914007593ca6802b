#pragma once

#include "tools/hosting/X11Display.h"

// The display connection that the window tests' main opened before the framework started.
namespace testdisplay
{
X11Display& display();

// Why the display could not be used; ok when it can.
juce::Result status();
} // namespace testdisplay
