#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: the framework's runtime, made once for the whole run, and a way to report a
// broken property so that libFuzzer keeps the input that broke it.
namespace fuzzsupport
{
inline void initialiseFramework()
{
    // Lives until the process ends: libFuzzer leaves by exit().
    static auto* runtime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (runtime);
}

[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

inline void require (bool condition, const char* what)
{
    if (!condition)
        fail (what);
}
} // namespace fuzzsupport
