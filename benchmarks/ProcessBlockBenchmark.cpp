#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterSpec.h"
#include "helpers/Parameters.h"
#include "helpers/TestSignals.h"
#include "helpers/Vst3Loading.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double signalSeconds = 60.0;

const juce::AudioBuffer<float>& vocal()
{
    static const auto signal = testsignals::vocalLike (sampleRate, signalSeconds);
    return signal;
}

// Second argument of every processBlock benchmark: 0 runs the defaults; 1 sets push +12 dB and the widest
// zone, so that the rider cuts loud phrases little and the ceiling works on most of their peaks.
bool hardPush (const benchmark::State& state)
{
    return state.range (1) != 0;
}

// One iteration is the whole signal, handed over block by block as a host does. The blocks are views into a
// fresh copy of the signal, made outside the timed region, so that only processBlock is measured.
void runSignal (benchmark::State& state, juce::AudioProcessor& processor, int blockSize)
{
    const auto& signal = vocal();
    const auto numBlocks = signal.getNumSamples() / blockSize;
    juce::AudioBuffer<float> work (signal);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        state.PauseTiming();
        work.makeCopyOf (signal, true);
        state.ResumeTiming();

        for (auto b = 0; b < numBlocks; ++b)
        {
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
            processor.processBlock (block, midi);
        }

        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Shown as time per stereo frame, and as seconds of audio per second of processing (x real time).
    const auto frames = static_cast<double> (numBlocks) * blockSize;
    using Counter = benchmark::Counter;
    state.counters["per_frame"] = Counter (frames, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["x_realtime"] = Counter (frames / sampleRate, Counter::kIsIterationInvariantRate);
}

void processBlockDirect (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    OrvanteAudioProcessor processor;

    if (hardPush (state))
    {
        setParameter (processor.apvts, orvante::parameters::push.id, 12.0f);
        setParameter (processor.apvts, orvante::parameters::zoneWidth.id, 30.0f);
    }

    processor.prepareToPlay (sampleRate, blockSize);
    runSignal (state, processor, blockSize);
}

juce::File bundle()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORVANTE_VST3", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment
                                                    : juce::String (ORVANTE_VST3_BUNDLE_PATH));
}

void processBlockVst3 (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto found = vst3loading::findPlugins (bundle());

    if (found.size() != 1)
    {
        state.SkipWithError ("the VST3 bundle holds no single plug-in; set ORVANTE_VST3 to the built bundle");
        return;
    }

    juce::String error;
    auto instance = vst3loading::instantiate (*found.getFirst(), sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        state.SkipWithError ("the VST3 bundle could not be instantiated");
        return;
    }

    // Both at the top of their ranges: +12 dB and 30 dB.
    if (hardPush (state))
        for (const auto* name : { orvante::parameters::push.name, orvante::parameters::zoneWidth.name })
            if (auto* parameter = vst3loading::findParameter (*instance, name))
                parameter->setValueNotifyingHost (1.0f);

    instance->prepareToPlay (sampleRate, blockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    runSignal (state, *instance, blockSize);
    instance->releaseResources();
}
} // namespace

BENCHMARK (processBlockDirect)
    ->ArgNames ({ "block", "hardPush" })
    ->ArgsProduct ({ { 64, 512, 2048 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

BENCHMARK (processBlockVst3)
    ->ArgNames ({ "block", "hardPush" })
    ->ArgsProduct ({ { 64, 512, 2048 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);
