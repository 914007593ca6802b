#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"
#include "helpers/TestSignals.h"
#include "helpers/Vst3Loading.h"
#include "tools/hosting/Vst3Bundle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double signalSeconds = 60.0;

const juce::AudioBuffer<float>& vocal()
{
    static const auto signal = testsignals::vocalLike (sampleRate, signalSeconds);
    return signal;
}

// The hardPush argument of every processBlock benchmark: 0 runs the defaults; 1 sets push +12 dB and the
// widest zone, so that the rider cuts loud phrases little and the ceiling works on most of their peaks.
bool hardPush (const benchmark::State& state, int argument)
{
    return state.range (argument) != 0;
}

// A host that cuts its blocks as it goes (automation points, loop ends), prepared for 1024 samples.
const std::vector<int> varyingBlocks { 64, 1024, 37, 512, 256, 1000, 128, 480, 1, 333 };
constexpr int varyingMaximum = 1024;

// One iteration is the whole signal, handed over block by block as a host does, the block lengths taken in
// turn from blockSizes. The blocks are views into a fresh copy of the signal, made outside the timed region,
// so that only processBlock is measured.
void runSignal (benchmark::State& state, juce::AudioProcessor& processor, const std::vector<int>& blockSizes)
{
    const auto& signal = vocal();
    juce::AudioBuffer<float> work (signal);
    juce::MidiBuffer midi;
    auto frames = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        work.makeCopyOf (signal, true);
        state.ResumeTiming();

        frames = 0;

        for (size_t b = 0; frames + blockSizes[b % blockSizes.size()] <= signal.getNumSamples(); ++b)
        {
            const auto blockSize = blockSizes[b % blockSizes.size()];
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, frames, blockSize);
            processor.processBlock (block, midi);
            frames += blockSize;
        }

        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Shown as time per stereo frame, and as seconds of audio per second of processing (x real time).
    using Counter = benchmark::Counter;
    state.counters["per_frame"] = Counter (frames, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["x_realtime"] = Counter (frames / sampleRate, Counter::kIsIterationInvariantRate);
}

void runDirect (benchmark::State& state, bool hard, int maximumBlockSize, const std::vector<int>& blockSizes)
{
    OrvanteAudioProcessor processor;

    if (hard)
    {
        setParameter (processor.apvts, orvante::parameters::push.id, 12.0f);
        setParameter (processor.apvts, orvante::parameters::zoneWidth.id, 30.0f);
    }

    processor.prepareToPlay (sampleRate, maximumBlockSize);
    runSignal (state, processor, blockSizes);
}

void processBlockDirect (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    runDirect (state, hardPush (state, 1), blockSize, { blockSize });
}

void processBlockDirectVarying (benchmark::State& state)
{
    runDirect (state, hardPush (state, 0), varyingMaximum, varyingBlocks);
}

juce::File bundle()
{
    return Vst3Bundle::choose ({}, juce::File (ORVANTE_VST3_BUNDLE_PATH));
}

void runVst3 (benchmark::State& state, bool hard, int maximumBlockSize, const std::vector<int>& blockSizes)
{
    const auto found = vst3loading::findPlugins (bundle());

    if (found.size() != 1)
    {
        state.SkipWithError ("the VST3 bundle holds no single plug-in; set ORVANTE_VST3 to the built bundle");
        return;
    }

    juce::String error;
    auto instance = vst3loading::instantiate (*found.getFirst(), sampleRate, maximumBlockSize, error);

    if (instance == nullptr)
    {
        state.SkipWithError ("the VST3 bundle could not be instantiated");
        return;
    }

    // Both at the top of their ranges: +12 dB and 30 dB.
    if (hard)
        for (const auto* name : { orvante::parameters::push.name, orvante::parameters::zoneWidth.name })
            if (auto* parameter = vst3loading::findParameter (*instance, name))
                parameter->setValueNotifyingHost (1.0f);

    instance->prepareToPlay (sampleRate, maximumBlockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    runSignal (state, *instance, blockSizes);
    instance->releaseResources();
}

void processBlockVst3 (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    runVst3 (state, hardPush (state, 1), blockSize, { blockSize });
}

void processBlockVst3Varying (benchmark::State& state)
{
    runVst3 (state, hardPush (state, 0), varyingMaximum, varyingBlocks);
}
} // namespace

BENCHMARK (processBlockDirect)
    ->ArgNames ({ "block", "hardPush" })
    ->ArgsProduct ({ { 64, 512, 2048 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

BENCHMARK (processBlockDirectVarying)
    ->ArgNames ({ "hardPush" })
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);

BENCHMARK (processBlockVst3)
    ->ArgNames ({ "block", "hardPush" })
    ->ArgsProduct ({ { 64, 512, 2048 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

BENCHMARK (processBlockVst3Varying)
    ->ArgNames ({ "hardPush" })
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);
