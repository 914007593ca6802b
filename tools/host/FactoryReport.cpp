#include "FactoryReport.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

namespace
{
#if defined(__aarch64__)
constexpr const char* architecture = "aarch64-linux";
#else
constexpr const char* architecture = "x86_64-linux";
#endif

juce::String hexOf (const Steinberg::TUID id)
{
    return juce::String::toHexString (id, static_cast<int> (sizeof (Steinberg::TUID)), 0).toUpperCase();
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
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

juce::Result FactoryReport::print (const juce::File& bundle, std::ostream& out)
{
    const auto library = libraryOf (bundle);

    if (!library.existsAsFile())
        return juce::Result::fail ("cannot load the plug-in: " + library.getFullPathName() +
                                   " does not exist");

    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return juce::Result::fail ("cannot load the plug-in: " + juce::String (dlerror()));

    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*) ();
    auto moduleEntry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr || !moduleEntry (handle))
    {
        dlclose (handle);
        return juce::Result::fail ("cannot load the plug-in: " + library.getFullPathName() +
                                   " has no working VST3 entry points");
    }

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
    dlclose (handle);
    return result;
}
