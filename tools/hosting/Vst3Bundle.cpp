/*
 * Builds the path of a bundle's library for the target platform and picks the bundle to load.
 */
#include "Vst3Bundle.h"

namespace
{
#if JUCE_WINDOWS
constexpr auto architecture = "x86_64-win";
constexpr auto libraryExtension = ".vst3";
#elif defined(__aarch64__)
constexpr auto architecture = "aarch64-linux";
constexpr auto libraryExtension = ".so";
#else
constexpr auto architecture = "x86_64-linux";
constexpr auto libraryExtension = ".so";
#endif
} // namespace

juce::File Vst3Bundle::libraryOf (const juce::File& bundle)
{
    // The library's name is derived from the bundle's, so a bundle folder renamed on its own no
    // longer leads to its library.
    return bundle.getChildFile ("Contents")
        .getChildFile (architecture)
        .getChildFile (bundle.getFileNameWithoutExtension() + libraryExtension);
}

juce::File Vst3Bundle::choose (const juce::String& explicitPath, const juce::File& fallback)
{
    const auto path = explicitPath.isNotEmpty()
                          ? explicitPath
                          : juce::SystemStats::getEnvironmentVariable (environmentVariable, {});

    // An environment variable set to nothing counts as unset. An absolute path passes through
    // getChildFile unchanged.
    if (path.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);

    return fallback;
}
