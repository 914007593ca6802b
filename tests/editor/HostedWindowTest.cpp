/*
 * Hosts the plug-in in a real top-level window on the test display and checks what a host sees of
 * it: the embedded window's size, its answer to a resize and the state it saves after a pointer
 * drag. SetUp creates the instance first and opens the window on it second, then runs the message
 * loop until a child window of the right size is there, so the test bodies start with a visible
 * plug-in. The outcome of the drag is read from the saved state and not from the editor.
 */
#include "helpers/HostedPlugin.h"
#include "helpers/StateBlobs.h"
#include "helpers/TestDisplay.h"
#include "helpers/Waiting.h"
#include "tools/hosting/EditorWindow.h"
#include "tools/hosting/HostedComponentState.h"

#include <gtest/gtest.h>

namespace
{
const juce::Rectangle<int> windowSize (413, 438);

// The plug-in's window in a host's top-level window on the display, as a DAW opens it.
class HostedWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (testdisplay::status().wasOk()) << testdisplay::status().getErrorMessage();
        instance = hostedplugin::create (44100.0, 512);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());

        window = EditorWindow::open (*instance, { 40, 30 });
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (waiting::dispatchUntil ([this] { return plugInWindowSizes().contains (windowSize); }))
            << "the plug-in's window did not appear";
    }

    void TearDown() override
    {
        // The window was opened on a reference to the instance, so it has to go first.
        window.reset();
        instance.reset();
    }

    juce::Array<juce::Rectangle<int>> plugInWindowSizes()
    {
        // Before the native handle exists the list is empty, which lets the wait in SetUp try
        // again.
        return window->nativeHandle() != nullptr
                   ? testdisplay::display().embeddedWindowSizes (window->nativeHandle())
                   : juce::Array<juce::Rectangle<int>>();
    }

    juce::Point<int> onScreen (juce::Point<int> inWindow)
    {
        return testdisplay::display().toScreen (window->nativeHandle(), inWindow);
    }

    std::optional<double> savedReferenceDb()
    {
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        // The host's state is unwrapped in steps: the component's part, the plug-in's blob in it,
        // then the blob's text, which is parsed as XML.
        const auto text = stateblobs::text (
            HostedComponentState::pluginBlobOf (HostedComponentState::componentOf (hostState)));
        const auto xml = juce::parseXML (text);

        // An empty optional equals no number, so a state without the attribute cannot pass for a
        // target of 0 dB.
        if (xml == nullptr || !xml->hasAttribute ("referenceDb"))
            return std::nullopt;

        return xml->getDoubleAttribute ("referenceDb");
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

TEST_F (HostedWindow, OpensAtItsFixedSize)
{
    EXPECT_EQ (window->editor().getLocalBounds(), windowSize);
    EXPECT_EQ (window->getLocalBounds(), windowSize);
}

TEST_F (HostedWindow, RefusesAResizeByTheHost)
{
    window->editor().setSize (600, 520);
    waiting::dispatchFor (200);

    // The host's frame took the new size; the plug-in's view kept its own.
    EXPECT_EQ (window->editor().getLocalBounds(), juce::Rectangle<int> (600, 520));
    const auto sizes = plugInWindowSizes();
    EXPECT_TRUE (sizes.contains (windowSize));
    EXPECT_FALSE (sizes.contains (juce::Rectangle<int> (600, 520)));
}

TEST_F (HostedWindow, ADragOnTheTargetWheelChangesTheSavedTarget)
{
    auto& display = testdisplay::display();
    ASSERT_EQ (savedReferenceDb(), std::optional<double> (-31.0));

    // The target wheel stands at (96, 141, 52, 185); 10 px down raises the target by 1 dB.
    const auto press = onScreen ({ 122, 233 });
    display.movePointer (press);
    waiting::dispatchFor (100);
    display.pressButton (1);
    waiting::dispatchFor (100);
    display.movePointer (press + juce::Point<int> (0, 5));
    waiting::dispatchFor (50);
    display.movePointer (press + juce::Point<int> (0, 10));
    waiting::dispatchFor (100);
    display.releaseButton (1);

    EXPECT_TRUE (
        waiting::dispatchUntil ([this] { return savedReferenceDb() == std::optional<double> (-30.0); }))
        << "referenceDb: " << savedReferenceDb().value_or (0.0);
}
