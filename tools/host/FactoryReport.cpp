/*
 * Loads a VST3 library directly and prints what its factory reports, without creating an instance
 * of the plug-in. print() opens the module, asks it for the factory, writes the factory's own
 * details and leaves the classes to printClasses(), which prefers the richer second version of the
 * factory interface. The module must stay loaded while the factory is in use, and each interface
 * obtained is released once.
 */
#include "FactoryReport.h"

#include "tools/hosting/Vst3Bundle.h"
#include "tools/hosting/Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

namespace
{
// The class ID as the SDK writes it, which is the same on every platform; on Windows the bytes of a TUID
// are laid out as a COM GUID, so printing them as they lie in memory would differ.
juce::String hexOf (const Steinberg::TUID id)
{
    // An ID is 16 bytes, so its text takes 32 hex digits and a terminating zero.
    Steinberg::char8 text[33] {};
    Steinberg::FUID::fromTUID (id).toString (text);
    return juce::String (text).toUpperCase();
}

void printClasses (Steinberg::IPluginFactory& factory, std::ostream& out)
{
    Steinberg::IPluginFactory2* factory2 = nullptr;

    // Factories that offer only the first interface get a shorter line per class, without
    // sub-categories, vendor or versions.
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

    // Balances the reference that a successful queryInterface() added; the caller still holds its
    // own on the factory.
    factory2->release();
}
} // namespace

juce::Result FactoryReport::print (const juce::File& bundle, std::ostream& out)
{
    juce::String error;
    const auto module = Vst3Module::open (bundle, error);

    if (module == nullptr)
        return juce::Result::fail ("cannot load the plug-in: " + error);

    auto* factory = module->createFactory();

    if (factory == nullptr)
        return juce::Result::fail ("cannot load the plug-in: " +
                                   Vst3Bundle::libraryOf (bundle).getFullPathName() + " gives no factory");

    Steinberg::PFactoryInfo info {};

    // A factory that gives no details only loses this line; its classes are still listed.
    if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
        out << "factory: vendor \"" << info.vendor << "\", web \"" << info.url << "\", e-mail \""
            << info.email << "\", flags " << info.flags << "\n";

    printClasses (*factory, out);
    // Must come before the module goes out of scope, because the factory's code lives in that
    // library.
    factory->release();
    return juce::Result::ok();
}
