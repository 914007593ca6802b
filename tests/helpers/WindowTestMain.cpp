#include "helpers/TestDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
X11Display connection;
juce::Result connectionStatus = juce::Result::ok();
} // namespace

namespace testdisplay
{
X11Display& display()
{
    return connection;
}

juce::Result status()
{
    return connectionStatus;
}
} // namespace testdisplay

// The display must be prepared before the framework starts.
int main (int argc, char** argv)
{
    connectionStatus = connection.open();
    juce::ScopedJuceInitialiser_GUI gui;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
