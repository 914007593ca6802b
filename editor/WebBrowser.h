#pragma once

#include <juce_core/juce_core.h>

namespace orvante
{
// Opens a web address in the user's browser. On Linux the system's opener, xdg-open as found on PATH, is
// started directly with the address as its one argument: no shell sees the address, so none of its
// characters can run a command. The call returns at once without waiting for the opener, which runs
// detached from the host and is reaped by the system, so it leaves no zombie behind. Elsewhere the
// platform's own document opener is used, which takes the address as a file name, not as a command.
// False when nothing was started: an empty address, one that begins with "-" (the opener would take it
// for an option), or no opener to start.
bool openInWebBrowser (const juce::String& address);
} // namespace orvante
