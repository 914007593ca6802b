/*
 * Times saving and restoring the processor's state separately, each on one prepared processor that
 * is reused for the whole timed loop. The restore takes its input from a second, short-lived
 * processor, whose blob is built once before timing starts.
 */
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"

#include <benchmark/benchmark.h>

namespace
{
// A state that differs from the defaults everywhere the user can change it.
juce::MemoryBlock savedState()
{
    OrvanteAudioProcessor source;
    setParameter (source.apvts, orvante::parameters::push.id, 7.5f);
    setParameter (source.apvts, orvante::parameters::zoneWidth.id, 12.0f);
    source.setReferenceDb (-24.0f);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    return blob;
}

void getStateInformation (benchmark::State& state)
{
    OrvanteAudioProcessor processor;
    setParameter (processor.apvts, orvante::parameters::push.id, 7.5f);
    processor.setReferenceDb (-24.0f);
    processor.prepareToPlay (48000.0, 512);

    for (auto _ : state)
    {
        // A fresh block each time, as a host asks for the state.
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        // Marks the result as used, so that the compiler can't drop the work that produced it.
        benchmark::DoNotOptimize (blob.getData());
    }
}

void setStateInformation (benchmark::State& state)
{
    const auto blob = savedState();
    OrvanteAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    for (auto _ : state)
    {
        // The same blob goes into the same processor on every pass, so from the second pass on it
        // restores values already set.
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        benchmark::ClobberMemory();
    }

    // A plain counter, not a rate: it reports the blob's size beside the time.
    state.counters["bytes"] = static_cast<double> (blob.getSize());
}
} // namespace

BENCHMARK (getStateInformation)->Unit (benchmark::kMicrosecond);
BENCHMARK (setStateInformation)->Unit (benchmark::kMicrosecond);
