/*
 * Loads the built VST3 bundle as a host would and checks it from outside: the identity in its
 * factory, its parameters, buses, latency and audio, and how it saves and restores state. The
 * audio test runs the processor class beside the hosted plugin and expects the same samples. The
 * state tests take a host state apart, put their own plugin blob into it and wrap it again, so
 * restores travel the whole way through the wrapper. Changes made through the wrapper may arrive
 * late, so the tests dispatch messages until the expected value shows before they go on.
 */
#include "OrvanteBuildSettings.h"
#include "engine/OrvanteAudioProcessor.h"
#include "helpers/BusLayouts.h"
#include "helpers/HostedPlugin.h"
#include "helpers/StateBlobs.h"
#include "helpers/TestSignals.h"
#include "helpers/Waiting.h"
#include "tools/hosting/HostedComponentState.h"
#include "tools/hosting/Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST (Vst3Factory, RecordsTheIdentityOfBothClasses)
{
    juce::String error;
    const auto module = Vst3Module::open (hostedplugin::bundle(), error);
    ASSERT_NE (module, nullptr) << error;

    auto* factory = module->createFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "HALVANE AUDIO");
    EXPECT_GT (std::strlen (info.url), 0u);
    EXPECT_GT (std::strlen (info.email), 0u);
    EXPECT_EQ (info.flags, 16);

    // A successful queryInterface hands out a reference of its own, so factory2 and factory are
    // each released at the end.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (
        factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)),
        Steinberg::kResultOk);
    ASSERT_EQ (factory2->countClasses(), 2);

    // The order counts: the class at index 0 must be the audio module and the one at index 1 its
    // controller.
    const char* categories[] = { "Audio Module Class", "Component Controller Class" };

    for (Steinberg::int32 index = 0; index < 2; ++index)
    {
        Steinberg::PClassInfo2 cls;
        ASSERT_EQ (factory2->getClassInfo2 (index, &cls), Steinberg::kResultOk);
        EXPECT_STREQ (cls.category, categories[index]);
        EXPECT_STREQ (cls.name, "ORVANTE");
        EXPECT_EQ (cls.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (cls.classFlags, 0u);
        EXPECT_STREQ (cls.subCategories, "Fx|Dynamics");
        EXPECT_STREQ (cls.vendor, "HALVANE AUDIO");
        // The version comes from the build settings, so raising it there needs no change here.
        EXPECT_STREQ (cls.version, orvante::buildsettings::version);
        // The SDK version is that of the VST3 SDK which the framework carries (JUCE 7.0.5: 3.7.2).
        EXPECT_STREQ (cls.sdkVersion, "VST 3.7.2");
        // A class ID has 16 bytes. Only the last eight are compared, and both classes must share
        // them.
        EXPECT_EQ (std::memcmp (cls.cid + 8, "HlvnORVT", 8), 0) << "class " << index;
    }

    factory2->release();
    factory->release();
}

TEST (Vst3Bundle, DescribesItselfAsAStereoDynamicsEffect)
{
    const auto description = hostedplugin::describe();

    EXPECT_EQ (description.name, "ORVANTE");
    EXPECT_EQ (description.manufacturerName, "HALVANE AUDIO");
    EXPECT_EQ (description.version, orvante::buildsettings::version);
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (Vst3Bundle, OffersPushZoneWidthAndBypass)
{
    auto instance = hostedplugin::create (44100.0, 512);
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // An assertion that stops the test, since the code below indexes the three parameters without
    // further checks.
    ASSERT_EQ (parameters.size(), 3);

    const struct
    {
        const char* name;
        // Hosts store automation under these numeric IDs, so a changed ID would cut existing
        // projects off from the parameter.
        const char* vst3Id;
    } expected[] = { { "Push", "3452698" }, { "Zone Width", "1165855518" } };

    for (int i = 0; i < 2; ++i)
    {
        // The parameter ID is offered by the hosted parameter type, not by the base class, hence
        // the cast.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getName (1024), expected[i].name);
        EXPECT_EQ (hosted->getParameterID(), expected[i].vst3Id);
        EXPECT_EQ (hosted->getCurrentValueAsText(), "4.0 dB") << expected[i].name;
    }

    EXPECT_EQ (parameters[2]->getName (1024), "Bypass");
    // Compares pointers: the bypass the host is offered must be the third parameter itself, not a
    // second one of the same name.
    EXPECT_EQ (instance->getBypassParameter(), parameters[2]);

    auto* push = parameters[0];
    const struct
    {
        float normalised;
        // Push spans 18 dB from -6 dB, evenly: 0.5 gives -6 + 9 = 3 dB, and 10/18 gives -6 + 10 =
        // 4 dB, the default checked above.
        const char* text;
    } texts[] = { { 0.0f, "-6.0 dB" }, { 1.0f, "12.0 dB" }, { 0.5f, "3.0 dB" }, { 10.0f / 18.0f, "4.0 dB" } };

    for (const auto& t : texts)
        EXPECT_EQ (push->getText (t.normalised, 1024), t.text) << t.normalised;

    auto* width = parameters[1];
    EXPECT_EQ (width->getText (0.0f, 1024), "2.0 dB");
    EXPECT_EQ (width->getText (1.0f, 1024), "30.0 dB");

    // The texts above were asked for given values; this one checks that a value set by the host is
    // also the one shown afterwards.
    push->setValueNotifyingHost (0.5f);
    EXPECT_EQ (push->getCurrentValueAsText(), "3.0 dB");
}

TEST (Vst3Bundle, AcceptsOnlyStereoInAndOut)
{
    auto instance = hostedplugin::create (44100.0, 512);
    ASSERT_NE (instance, nullptr);

    buslayouts::expectOnlyStereoAccepted (*instance, false);
}

TEST (Vst3Bundle, ReportsTheLookAheadAsLatencyOnceActivated)
{
    // Both latencies are 5 ms in whole samples: 240 at 48000 Hz, and 220.5 cut to 220 at 44100 Hz.
    // The tail of 13 ms would be 573.3 samples at 44100 Hz, so the check below allows an error of
    // one sample.
    for (const auto& [sampleRate, latency] : { std::pair { 44100.0, 220 }, std::pair { 48000.0, 240 } })
    {
        auto instance = hostedplugin::create (sampleRate, 512);
        ASSERT_NE (instance, nullptr);

        instance->prepareToPlay (sampleRate, 512);
        // The new latency need not be visible as soon as prepareToPlay returns, so the test waits
        // for it instead of reading it once.
        EXPECT_TRUE (waiting::dispatchUntil ([&] { return instance->getLatencySamples() == latency; }))
            << sampleRate << " Hz: latency " << instance->getLatencySamples();
        // VST3 carries the tail in whole samples.
        EXPECT_NEAR (instance->getTailLengthSeconds(), 0.013, 1.0 / sampleRate) << sampleRate;
        instance->releaseResources();
    }
}

TEST (Vst3Bundle, AudioMatchesTheProcessorRunDirectly)
{
    constexpr int blockSize = 512;
    auto instance = hostedplugin::create (44100.0, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, blockSize);
    ASSERT_TRUE (waiting::dispatchUntil ([&] { return instance->getLatencySamples() == 220; }));

    // Runs with default parameters, rate and block size equal to those of the hosted instance. Any
    // difference here would break the exact comparison below.
    OrvanteAudioProcessor direct;
    direct.prepareToPlay (44100.0, blockSize);

    // Phrases at different levels with a pause, peaks over the ceiling and a sharp attack.
    auto signal = [] (int channel, int k)
    {
        // The level is 0.02 up to sample 30000, 0.7 up to 60000, silence up to 70000 and 0.2 after
        // that. Each channel has its own frequency, so swapped or mixed channels would show. The
        // single 0.9 at sample 75000 falls inside block 146, at offset 248.
        const auto t = static_cast<float> (k) / 44100.0f;
        const auto level = k < 30000 ? 0.02f : (k < 60000 ? 0.7f : (k < 70000 ? 0.0f : 0.2f));
        return level * std::sin (6.2831853f * (channel == 0 ? 220.0f : 331.0f) * t) +
               (k == 75000 ? 0.9f : 0.0f);
    };

    juce::MidiBuffer midi;

    // 200 blocks of 512 are 102400 samples, enough to pass through every section of the signal and
    // the attack at 75000.
    for (int block = 0; block < 200; ++block)
    {
        juce::AudioBuffer<float> hosted (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < blockSize; ++k)
                hosted.setSample (channel, k, signal (channel, block * blockSize + k));

        // processBlock overwrites its buffer, so the copy for the direct processor must be taken
        // before the hosted one runs.
        auto reference = hosted;
        instance->processBlock (hosted, midi);
        direct.processBlock (reference, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < blockSize; ++k)
                ASSERT_EQ (hosted.getSample (channel, k), reference.getSample (channel, k))
                    << "block " << block << " channel " << channel << " sample " << k;
    }

    instance->releaseResources();
}

TEST (Vst3BundleState, SavedStateMovesTargetParametersThresholdsAndBypassToAnotherInstance)
{
    auto first = hostedplugin::create (44100.0, 512);
    auto second = hostedplugin::create (44100.0, 512);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);
    const auto component = HostedComponentState::componentOf (hostState);
    // Kept to be put behind the custom blob below, so that it ends like a state the plugin saved
    // itself. The size check counts 8 zero bytes, 8 for the length and 15 for the marker; being
    // strictly greater, it also requires a tree that is not empty.
    const auto privateTrailer = HostedComponentState::trailerOf (component);

    // The client's trailer: eight zero bytes, its private tree, the tree's length, "JUCEPrivateData".
    ASSERT_GT (privateTrailer.getSize(), 8u + 8u + 15u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (privateTrailer[i], 0) << i;

    EXPECT_EQ (juce::String::fromUTF8 (
                   static_cast<const char*> (privateTrailer.getData()) + privateTrailer.getSize() - 15, 15),
               "JUCEPrivateData");
    // A fresh instance saves -31.0, so the -42.0 found in the second instance later can only have
    // come from the custom state.
    EXPECT_TRUE (
        stateblobs::text (HostedComponentState::pluginBlobOf (component)).contains ("referenceDb=\"-31.0\""));

    // Give the first instance a target and thresholds the only way a host can: through a state.
    auto custom = stateblobs::envelope (stateblobs::withDeclaration (
        "<PARAMETERS transientThresholdDb=\"12.0\" upwardCompThresholdDb=\"-20.0\" referenceDb=\"-42.0\">"
        "<PARAM id=\"bigBracketWidth\" value=\"10.0\"/><PARAM id=\"push\" value=\"7.5\"/></PARAMETERS>"));
    custom.append (privateTrailer.getData(), privateTrailer.getSize());
    // Replaces just the component's part; the rest of the host state stays as the plugin wrote it.
    const auto edited = HostedComponentState::withComponent (hostState, custom);
    first->setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
    // Set after the restore, so that the state being restored cannot overwrite it.
    first->getBypassParameter()->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (waiting::dispatchUntil (
        [&] { return first->getParameters()[0]->getCurrentValueAsText() == "7.5 dB"; }));

    // Reuses hostState: from here it holds what the first instance saves, with the custom values
    // and bypass on.
    first->getStateInformation (hostState);
    second->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    // The result is not asserted, because the expectations that follow report the actual texts if
    // the wait runs out.
    waiting::dispatchUntil ([&] { return second->getParameters()[0]->getCurrentValueAsText() == "7.5 dB"; });

    EXPECT_EQ (second->getParameters()[0]->getCurrentValueAsText(), "7.5 dB");
    EXPECT_EQ (second->getParameters()[1]->getCurrentValueAsText(), "10.0 dB");
    EXPECT_GT (second->getBypassParameter()->getValue(), 0.5f);

    // The target and the thresholds are not among the three parameters, so the second instance has
    // to save again for them to be seen.
    juce::MemoryBlock secondState;
    second->getStateInformation (secondState);
    const auto text = stateblobs::text (
        HostedComponentState::pluginBlobOf (HostedComponentState::componentOf (secondState)));
    EXPECT_TRUE (text.contains ("referenceDb=\"-42.0\"")) << text;
    EXPECT_TRUE (text.contains ("transientThresholdDb=\"12.0\"")) << text;
    EXPECT_TRUE (text.contains ("upwardCompThresholdDb=\"-20.0\"")) << text;
}

TEST (Vst3BundleState, StatesThatDoNotAddUpChangeNothing)
{
    auto instance = hostedplugin::create (44100.0, 512);
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    const auto privateTrailer =
        HostedComponentState::trailerOf (HostedComponentState::componentOf (hostState));

    // Takes the blob by value, so appending the trailer leaves the caller's copy alone. With a
    // valid wrapper and trailer around it, the plugin blob is the one part that can be at fault.
    const auto restore = [&] (juce::MemoryBlock pluginBlob)
    {
        pluginBlob.append (privateTrailer.getData(), privateTrailer.getSize());
        const auto edited = HostedComponentState::withComponent (hostState, pluginBlob);
        instance->setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
    };

    // The text of a fresh save, which also shows values that have no parameter.
    const auto pluginText = [&]
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        return stateblobs::text (
            HostedComponentState::pluginBlobOf (HostedComponentState::componentOf (state)));
    };

    // A valid state comes first, with values away from the defaults: push 7.5 dB instead of 4.0
    // and reference -42.0 instead of -31.0. A bad state that reset the plugin would then show as
    // clearly as one that was partly applied.
    restore (stateblobs::envelope (stateblobs::withDeclaration (
        "<PARAMETERS referenceDb=\"-42.0\"><PARAM id=\"push\" value=\"7.5\"/></PARAMETERS>")));
    ASSERT_TRUE (waiting::dispatchUntil (
        [&] { return instance->getParameters()[0]->getCurrentValueAsText() == "7.5 dB"; }));
    const auto before = pluginText();
    ASSERT_TRUE (before.contains ("referenceDb=\"-42.0\"")) << before;

    const auto bytes = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
        {
            const auto c = static_cast<char> (v);
            block.append (&c, 1);
        }

        return block;
    };

    // The question mark only holds a place. It sits after 8 header bytes and the 12 characters of
    // the tag, at offset 20, and is replaced by 0xf0, which in UTF-8 announces a sequence of four
    // bytes that never follows.
    auto leadByteAtTheEnd = stateblobs::envelope ("<PARAMETERS>?");
    static_cast<char*> (leadByteAtTheEnd.getData())[8 + 12] = static_cast<char> (0xf0);
    juce::String deep;

    // The elements are never closed, so each one nests inside the one before.
    for (int i = 0; i < 20000; ++i)
        deep << "<PARAM>";

    // Where a case carries a referenceDb, its value differs from the -42.0 in force, so accepting
    // it would change the saved text.
    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
    } cases[] = {
        // The framework's XML reader never returned on this one, and the host with it.
        { "the 18-byte state around <P> and a processing instruction",
          bytes ({ 0x56, 0x43, 0x32, 0x21, 0x09, 0x00, 0x00, 0x00, 0x3c, 0x50, 0x3e, 0x20, 0x3c, 0x3f, 0x3f,
                   0x3e, 0x45, 0x00 }) },
        { "a processing instruction and text inside the root",
          stateblobs::envelope ("<PARAMETERS referenceDb=\"-20\"><?x?>text</PARAMETERS>") },
        // These two read past the end of the host's buffer.
        { "a lead byte at the end", leadByteAtTheEnd },
        { "a character reference cut off", stateblobs::envelope ("<PARAMETERS referenceDb=\"&#x") },
        { "a character reference beyond U+10FFFF",
          stateblobs::envelope ("<PARAMETERS referenceDb=\"-20\" note=\"&#x7FFFFFFF;\"/>") },
        // And this one overflowed the stack.
        { "20000 nested elements", stateblobs::envelope ("<PARAMETERS>" + deep) },
        { "entities from a document type",
          stateblobs::envelope (
              "<!DOCTYPE PARAMETERS [<!ENTITY a \"-20\">]><PARAMETERS referenceDb=\"&a;\"/>") },
        { "a length field beyond the data",
          stateblobs::envelopeWithLength ("<PARAMETERS referenceDb=\"-20\"/>", 5000) },
        { "another root tag", stateblobs::envelope ("<STATE referenceDb=\"-20\"/>") },
        // Found by fuzzing: a binary attribute whose value claims -42 bytes made the restore ask for
        // nearly 2^64.
        { "a binary attribute claiming a negative size",
          stateblobs::envelope ("<PARAMETERS base64:referenceDb=\"-42.5\"/>") },
    };

    // The cases share one instance and each relies on the one before having changed nothing. After
    // a failure, read the first case reported; later ones may only repeat it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restore (c.blob);
        // Nothing is expected to change, so there is no condition to wait for. The predicate stays
        // false and the wait runs to its limit, giving a late parameter update the chance to
        // arrive before the checks.
        waiting::dispatchUntil ([] { return false; }, 20);

        EXPECT_EQ (pluginText(), before);
        EXPECT_EQ (instance->getParameters()[0]->getCurrentValueAsText(), "7.5 dB");
    }
}
