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

#if JUCE_WINDOWS
using Entry = bool (*)();
using Exit = bool (*)();
constexpr auto entryName = "InitDll";
constexpr auto exitName = "ExitDll";

void* loadLibrary (const juce::File& file, juce::String& error)
{
    auto* module = LoadLibraryW (file.getFullPathName().toWideCharPointer());

    if (module == nullptr)
        error = "Windows error " + juce::String (static_cast<int> (GetLastError()));

    return reinterpret_cast<void*> (module);
}

void* symbol (void* handle, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
}

void closeLibrary (void* handle)
{
    FreeLibrary (static_cast<HMODULE> (handle));
}

bool enter (void* handle)
{
    auto entry = reinterpret_cast<Entry> (symbol (handle, entryName));
    return entry != nullptr && entry();
}
#else
using Entry = bool (*) (void*);
using Exit = bool (*)();
constexpr auto entryName = "ModuleEntry";
constexpr auto exitName = "ModuleExit";

void* loadLibrary (const juce::File& file, juce::String& error)
{
    auto* handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        error = juce::String::fromUTF8 (dlerror());

    return handle;
}

void* symbol (void* handle, const char* name)
{
    return dlsym (handle, name);
}

void closeLibrary (void* handle)
{
    dlclose (handle);
}

bool enter (void* handle)
{
    auto entry = reinterpret_cast<Entry> (symbol (handle, entryName));
    return entry != nullptr && entry (handle);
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

    juce::String reason;
    auto* handle = loadLibrary (library, reason);

    if (handle == nullptr)
    {
        error = library.getFullPathName() + " does not load: " + reason;
        return nullptr;
    }

    if (symbol (handle, "GetPluginFactory") == nullptr || symbol (handle, exitName) == nullptr ||
        !enter (handle))
    {
        closeLibrary (handle);
        error = library.getFullPathName() + " has no working VST3 entry points";
        return nullptr;
    }

    return std::unique_ptr<Vst3Module> (new Vst3Module (handle));
}

Vst3Module::Vst3Module (void* moduleHandle)
    : handle (moduleHandle)
{
}

Vst3Module::~Vst3Module()
{
    if (auto exit = reinterpret_cast<Exit> (symbol (handle, exitName)))
        exit();

    closeLibrary (handle);
}

Steinberg::IPluginFactory* Vst3Module::createFactory() const
{
    auto getFactory = reinterpret_cast<GetFactory> (symbol (handle, "GetPluginFactory"));
    return getFactory != nullptr ? getFactory() : nullptr;
}

bool Vst3Module::exports (const char* name) const
{
    return symbol (handle, name) != nullptr;
}
