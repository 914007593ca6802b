/*
 * Loads a bundle's library, calls its entry function and, on destruction, its exit function. open
 * answers a failure with null and a text, and sets entered only once the entry function has
 * succeeded, which is what the destructor goes by. The factory's code lives in the library, so a
 * factory must be released before the module goes.
 */
#include "Vst3Module.h"

#include "Vst3Bundle.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace
{
using GetFactory = Steinberg::IPluginFactory* (*) ();
using Exit = bool (*)();

// The entry points that load and unload a module, per platform.
#if JUCE_WINDOWS
constexpr auto entryName = "InitDll";
constexpr auto exitName = "ExitDll";

bool enter (juce::DynamicLibrary& library)
{
    auto entry = reinterpret_cast<bool (*)()> (library.getFunction (entryName));
    return entry != nullptr && entry();
}

juce::String loadError()
{
    return "Windows error " + juce::String (static_cast<int> (GetLastError()));
}
#else
constexpr auto entryName = "ModuleEntry";
constexpr auto exitName = "ModuleExit";

bool enter (juce::DynamicLibrary& library)
{
    // ModuleEntry takes the handle that dlopen returned, whereas InitDll takes no argument.
    auto entry = reinterpret_cast<bool (*) (void*)> (library.getFunction (entryName));
    return entry != nullptr && entry (library.getNativeHandle());
}

juce::String loadError()
{
    // dlerror reports the latest failure once and then clears it, so this has to be called
    // straight after the failed load; it gives null when nothing is pending.
    const auto* error = dlerror();
    return error != nullptr ? juce::String::fromUTF8 (error) : juce::String ("the library does not load");
}
#endif
} // namespace

std::unique_ptr<Vst3Module> Vst3Module::open (const juce::File& bundle, juce::String& error)
{
    const auto library = Vst3Bundle::libraryOf (bundle);

    if (!library.existsAsFile())
    {
        error = library.getFullPathName() + " does not exist";
        return nullptr;
    }

    std::unique_ptr<Vst3Module> module (new Vst3Module());

    if (!module->library.open (library.getFullPathName()))
    {
        error = library.getFullPathName() + " does not load: " + loadError();
        return nullptr;
    }

    // enter stands last, so a library that lacks the factory or the exit function is not entered
    // at all. On failure entered stays false, and the library is closed without a call to its exit
    // function.
    if (module->library.getFunction ("GetPluginFactory") == nullptr ||
        module->library.getFunction (exitName) == nullptr || !enter (module->library))
    {
        error = library.getFullPathName() + " has no working VST3 entry points";
        return nullptr;
    }

    module->entered = true;
    return module;
}

Vst3Module::~Vst3Module()
{
    // Runs in the destructor's body because the library member, destroyed after it, closes the
    // library and takes the exit function's code with it.
    if (entered)
        if (auto exit = reinterpret_cast<Exit> (library.getFunction (exitName)))
            exit();
}

Steinberg::IPluginFactory* Vst3Module::createFactory() const
{
    auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
    return getFactory != nullptr ? getFactory() : nullptr;
}

bool Vst3Module::exports (const char* name) const
{
    return library.getFunction (name) != nullptr;
}
