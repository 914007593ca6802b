#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// A test that works on files: each test gets a fresh folder of its own (test processes run side by side),
// removed again afterwards.
class FolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvante-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
