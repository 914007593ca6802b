/*
 * Drives the hosted plugin block by block and checks the samples that come out: bypass as a pure
 * delay, bypass switched without a step, silence before activation and finite output for extreme
 * input. Most tests prepare an instance and pass one long buffer through a shared helper, which
 * processes it in place and sets Bypass before each block. The test of processing before
 * activation goes past the framework's host classes and calls the VST3 interfaces directly.
 */
#include "helpers/HostedPlugin.h"
#include "helpers/TestSignals.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int blockSize = 512;

// Returns null if the plugin could not be created, so callers assert on the result. A failed
// prepare is only recorded as a test failure, since ASSERT macros need a function that returns
// void.
std::unique_ptr<juce::AudioPluginInstance> activated (double sampleRate)
{
    auto instance = hostedplugin::create (sampleRate, blockSize);

    if (instance != nullptr)
    {
        EXPECT_TRUE (hostedplugin::prepare (*instance, sampleRate, blockSize));
    }

    return instance;
}

// Runs the buffer through the instance in blocks; before block b, bypassFrom (b) says whether Bypass is on.
void processWithBypass (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer,
                        const std::function<bool (int)>& bypassFrom)
{
    juce::MidiBuffer midi;
    auto* bypass = instance.getBypassParameter();

    // Only whole blocks are processed; samples left over at the end keep their input values.
    for (auto start = 0, b = 0; start + blockSize <= buffer.getNumSamples(); start += blockSize, ++b)
    {
        bypass->setValueNotifyingHost (bypassFrom (b) ? 1.0f : 0.0f);
        // Refers to the caller's samples without copying them, so the output replaces the input.
        // It takes exactly two channels.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, blockSize);
        instance.processBlock (block, midi);
    }
}

// The largest difference between neighbouring samples in either channel. The step into the first
// sample counts too, except at 0, which has no sample before it; the sample at the end index is
// left out.
float largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    auto largest = 0.0f;

    for (auto channel = 0; channel < 2; ++channel)
        for (auto k = std::max (from, 1); k < to; ++k)
            largest = std::max (largest,
                                std::abs (buffer.getSample (channel, k) - buffer.getSample (channel, k - 1)));

    return largest;
}
} // namespace

TEST (Vst3Bypass, BypassedImpulseComesOutTheLatencyLater)
{
    for (const auto& [sampleRate, lookAhead] :
         { std::pair { 44100.0, 220 }, { 48000.0, 240 }, { 96000.0, 480 } })
    {
        auto instance = activated (sampleRate);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getLatencySamples(), lookAhead) << sampleRate;

        // Sample 3000 lies in block 5 and comes out in block 6 at all three rates, for example at
        // 3220 with a latency of 220. The delay must therefore carry over from one call to the
        // next.
        auto buffer = testsignals::make (2, 16 * blockSize, [] (int k) { return k == 3000 ? 0.5f : 0.0f; });
        processWithBypass (*instance, buffer, [] (int) { return true; });

        for (auto channel = 0; channel < 2; ++channel)
            for (auto k = 0; k < buffer.getNumSamples(); ++k)
                ASSERT_EQ (buffer.getSample (channel, k), k == 3000 + lookAhead ? 0.5f : 0.0f)
                    << sampleRate << " Hz, channel " << channel << ", sample " << k;

        instance->releaseResources();
    }
}

TEST (Vst3Bypass, SwitchingEitherWayMakesNoStep)
{
    constexpr double sampleRate = 48000.0;
    auto instance = activated (sampleRate);
    ASSERT_NE (instance, nullptr);

    // A steady tone in the ride zone: processed, it is the tone raised by the default push.
    const auto input = testsignals::sine (2, 200 * blockSize, sampleRate, 440.0, 0.04f);
    // The helper overwrites its buffer, so the input is kept for the comparison at the end.
    auto output = input;

    // On at block 60, off at 100, on at 140 and off again two blocks later, halfway through its fade.
    processWithBypass (*instance, output,
                       [] (int b) { return (b >= 60 && b < 100) || b == 140 || b == 141; });

    // Both windows lie away from the switches. Block 80 starts 20 blocks after bypass goes on,
    // which is 10240 samples or about 213 ms, long after a 20 ms fade has ended.
    const auto processedStep = largestStep (output, 40 * blockSize, 60 * blockSize);
    const auto bypassedStep = largestStep (output, 80 * blockSize, 100 * blockSize);
    // Without a clear difference in level, a hard switch would make hardly any step and the next
    // check would prove nothing. A push of 4 dB is a factor of about 1.58, well above 1.2.
    ASSERT_GT (processedStep, bypassedStep * 1.2f) << "the push should make the two levels differ";

    // The tone's own largest step, plus what the 20 ms fade between the two levels adds to it.
    EXPECT_LE (largestStep (output, 40 * blockSize, 200 * blockSize), processedStep * 1.02f);

    // Settled, the bypassed output is the input, the latency later, to the bit.
    const auto lookAhead = instance->getLatencySamples();

    for (auto k = 80 * blockSize; k < 100 * blockSize; ++k)
        ASSERT_EQ (output.getSample (0, k), input.getSample (0, k - lookAhead)) << k;

    instance->releaseResources();
}

TEST (Vst3Processing, ProcessingBeforeActivationGivesSilence)
{
    // A host may call process after setupProcessing without ever activating the component; the framework's
    // wrapper passes the call on.
    auto instance = hostedplugin::create (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);

    using namespace Steinberg;

    // The framework's way to the plugin's own VST3 component, which the setup and process calls
    // below need.
    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)),
               kResultOk);

    // setupProcessing and the bus activation are done, but setActive is deliberately never called
    // in this test.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultTrue);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    auto in = testsignals::sine (2, blockSize, 48000.0, 300.0, 0.5f);
    // Filled with ones, so a plugin that returns without writing its output fails as surely as one
    // that passes the sine through.
    auto out = testsignals::make (2, blockSize, [] (int) { return 1.0f; });
    float* inChannels[] = { in.getWritePointer (0), in.getWritePointer (1) };
    float* outChannels[] = { out.getWritePointer (0), out.getWritePointer (1) };
    Vst::AudioBusBuffers inputs {}, outputs {};
    inputs.numChannels = 2;
    inputs.channelBuffers32 = inChannels;
    outputs.numChannels = 2;
    outputs.channelBuffers32 = outChannels;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;

    // Three rounds are 1536 samples, far more than the 240 of latency, so input that was merely
    // delayed would have reached the output by the last one.
    for (auto round = 0; round < 3; ++round)
        EXPECT_EQ (processor->process (data), kResultTrue);

    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    processor->release();
}

TEST (Vst3Processing, FiniteExtremesGiveFiniteOutput)
{
    // Created and prepared in separate steps, so that push is already at its top when processing
    // is set up.
    auto instance = hostedplugin::create (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);

    // Push at +12 dB, the top of its range.
    instance->getParameters()[0]->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (hostedplugin::prepare (*instance, 48000.0, blockSize));

    // A vocal-like second with a 5 ms burst of +-3e38 in the middle.
    auto buffer = testsignals::vocalLike (48000.0, 1.0);

    // 240 samples at 48000 Hz are 5 ms. A float ends near 3.4e38, so a gain of 12 dB, about 4
    // times, would turn 3e38 into infinity, and so would the difference between two neighbours of
    // opposite sign. The burst starts in block 46 and ends in block 47, so it also crosses a block
    // boundary.
    for (auto channel = 0; channel < 2; ++channel)
        for (auto k = 0; k < 240; ++k)
            buffer.setSample (channel, 24000 + k, k % 2 == 0 ? 3.0e38f : -3.0e38f);

    processWithBypass (*instance, buffer, [] (int) { return false; });

    // Counted rather than asserted per sample, so one bad state that spreads gives a single
    // failure with its extent.
    auto nonFinite = 0;

    for (auto channel = 0; channel < 2; ++channel)
        for (auto k = 0; k < buffer.getNumSamples(); ++k)
            nonFinite += std::isfinite (buffer.getSample (channel, k)) ? 0 : 1;

    EXPECT_EQ (nonFinite, 0);
    instance->releaseResources();
}
