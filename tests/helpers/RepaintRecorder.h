#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Collects the areas that a top-level component and its children ask to have repainted, in the
// component's coordinates, as a window's peer collects them before it paints. It sits in the component's
// cached-image slot, which the framework tells of every repaint within the component; the component must
// be visible, as a window's is.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    // The component owns the recorder from then on.
    static RepaintRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setCachedComponentImage (recorder);
        return *recorder;
    }

    // What has been asked for since the last call.
    juce::RectangleList<int> takeRegion()
    {
        auto taken = region;
        region.clear();
        return taken;
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }

    bool invalidateAll() override
    {
        region.add (component.getLocalBounds());
        return false;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area);
        return false;
    }

    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& owner)
        : component (owner)
    {
    }

    juce::Component& component;
    juce::RectangleList<int> region;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepaintRecorder)
};
