#pragma once

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <memory>

// A VST3 bundle's library, loaded and entered the way a host does it, and left again when this goes: on Linux
// dlopen with ModuleEntry and ModuleExit, on Windows LoadLibrary with InitDll and ExitDll.
class Vst3Module final
{
public:
    // Null, with the reason in error, when the library is missing, does not load or lacks its entry points.
    static std::unique_ptr<Vst3Module> open (const juce::File& bundle, juce::String& error);

    ~Vst3Module();

    // The module's factory with a reference of the caller's own (release it), or null.
    Steinberg::IPluginFactory* createFactory() const;

    // Whether the module exports a symbol of this name.
    bool exports (const char* name) const;

private:
    Vst3Module() = default;

    // getFunction is const in use but not in the framework's declaration.
    mutable juce::DynamicLibrary library;
    bool entered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vst3Module)
};
