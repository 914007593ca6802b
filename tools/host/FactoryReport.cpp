#include "FactoryReport.h"

#include <pluginterfaces/base/ipluginbase.h>

#if !JUCE_WINDOWS
#include <dlfcn.h>
#endif

namespace
{
// Where a bundle keeps its library, and the entry points that load and unload it, per platform.
#if JUCE_WINDOWS
constexpr const char* architecture = "x86_64-win";
constexpr const char* libraryExtension = ".vst3";
constexpr const char* entryName = "InitDll";
constexpr const char* exitName = "ExitDll";

bool callEntry (void* entry, juce::DynamicLibrary&)
{
    return reinterpret_cast<bool (*)()> (entry)();
}

juce::String loadError()
{
    return "the library does not load";
}
#else
#if defined(__aarch64__)
constexpr const char* architecture = "aarch64-linux";
#else
constexpr const char* architecture = "x86_64-linux";
#endif
constexpr const char* libraryExtension = ".so";
constexpr const char* entryName = "ModuleEntry";
constexpr const char* exitName = "ModuleExit";

bool callEntry (void* entry, juce::DynamicLibrary& library)
{
    return reinterpret_cast<bool (*) (void*)> (entry) (library.getNativeHandle());
}

juce::String loadError()
{
    const auto* error = dlerror();
    return error != nullptr ? juce::String (error) : juce::String ("the library does not load");
}
#endif

// The class ID as the SDK writes it, which is the same on every platform; on Windows the bytes of a TUID
// are laid out as a COM GUID, so printing them as they lie in memory would differ.
juce::String hexOf (const Steinberg::TUID id)
{
    Steinberg::char8 text[33] {};
    Steinberg::FUID::fromTUID (id).toString (text);
    return juce::String (text).toUpperCase();
}

void printClasses (Steinberg::IPluginFactory& factory, std::ostream& out)
{
    Steinberg::IPluginFactory2* factory2 = nullptr;

    if (factory.queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)) !=
            Steinberg::kResultOk ||
        factory2 == nullptr)
    {
        for (Steinberg::int32 index = 0; index < factory.countClasses(); ++index)
        {
            Steinberg::PClassInfo info {};

            if (factory.getClassInfo (index, &info) == Steinberg::kResultOk)
                out << "class " << index << ": \"" << info.name << "\", category \"" << info.category
                    << "\", ID " << hexOf (info.cid) << "\n";
        }

        return;
    }

    for (Steinberg::int32 index = 0; index < factory2->countClasses(); ++index)
    {
        Steinberg::PClassInfo2 info {};

        if (factory2->getClassInfo2 (index, &info) != Steinberg::kResultOk)
            continue;

        out << "class " << index << ": \"" << info.name << "\", category \"" << info.category
            << "\", sub-categories \"" << info.subCategories << "\", vendor \"" << info.vendor
            << "\", version \"" << info.version << "\", SDK \"" << info.sdkVersion << "\", ID "
            << hexOf (info.cid) << "\n";
    }

    factory2->release();
}
} // namespace

juce::File FactoryReport::libraryOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents")
        .getChildFile (architecture)
        .getChildFile (bundle.getFileNameWithoutExtension() + libraryExtension);
}

juce::Result FactoryReport::print (const juce::File& bundle, std::ostream& out)
{
    const auto library = libraryOf (bundle);

    if (!library.existsAsFile())
        return juce::Result::fail ("cannot load the plug-in: " + library.getFullPathName() +
                                   " does not exist");

    juce::DynamicLibrary handle;

    if (!handle.open (library.getFullPathName()))
        return juce::Result::fail ("cannot load the plug-in: " + loadError());

    using Exit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*) ();
    auto* moduleEntry = handle.getFunction (entryName);
    auto moduleExit = reinterpret_cast<Exit> (handle.getFunction (exitName));
    auto getFactory = reinterpret_cast<GetFactory> (handle.getFunction ("GetPluginFactory"));

    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr ||
        !callEntry (moduleEntry, handle))
        return juce::Result::fail ("cannot load the plug-in: " + library.getFullPathName() +
                                   " has no working VST3 entry points");

    auto result = juce::Result::ok();

    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo info {};

        if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
            out << "factory: vendor \"" << info.vendor << "\", web \"" << info.url << "\", e-mail \""
                << info.email << "\", flags " << info.flags << "\n";

        printClasses (*factory, out);
        factory->release();
    }
    else
    {
        result = juce::Result::fail ("cannot load the plug-in: " + library.getFullPathName() +
                                     " gives no factory");
    }

    moduleExit();
    return result;
}
