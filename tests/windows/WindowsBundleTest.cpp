/*
 * Inspects the built plug-in library and host tool without running either of them. linesOf() runs
 * one MinGW tool on one file and returns its output as lines; small parsers then pick out the
 * exported names, the imported libraries or the version values, and the tests compare these with
 * fixed lists. A missing file or a failing tool is reported in linesOf(), after which the parsers
 * go on with whatever lines they got, so they have to cope with none at all.
 */
#include "helpers/ToolProcess.h"

#include <gtest/gtest.h>

#include <set>

// The cross-built Windows files as a Windows host and loader see them, read with the MinGW tools.
namespace
{
const juce::File windowsBundle { ORVANTE_WINDOWS_BUNDLE };
const juce::File windowsHostTool { ORVANTE_WINDOWS_HOST_TOOL };

// A VST3 bundle keeps the library for each platform in a folder of its own below Contents;
// x86_64-win is the one for 64-bit Windows.
juce::File windowsLibrary()
{
    return windowsBundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile ("ORVANTE.vst3");
}

juce::StringArray linesOf (const juce::File& binary, const juce::StringArray& command)
{
    // ADD_FAILURE and EXPECT are used because the ASSERT macros return without a value, which a
    // function with a result cannot do.
    if (!binary.existsAsFile())
    {
        ADD_FAILURE() << binary.getFullPathName() << " is missing: build it with tools/build-windows.sh";
        return {};
    }

    auto full = command;
    // The path goes last, so a command may end in an option that takes it, as "-i" does for
    // windres.
    full.add (binary.getFullPathName());
    const auto run = toolprocess::run (full);
    EXPECT_EQ (run.exitCode, 0) << full.joinIntoString (" ");
    return juce::StringArray::fromLines (run.text);
}

juce::StringArray privateHeaders (const juce::File& binary)
{
    return linesOf (binary, { ORVANTE_MINGW_OBJDUMP, "-p" });
}

// The names in objdump's "[Ordinal/Name Pointer] Table", one "[   n] Name" line each up to a blank line.
juce::StringArray exportedNames (const juce::StringArray& headers)
{
    juce::StringArray names;
    // Without the heading indexOf gives -1, and the loop condition then stops before the first
    // line: the result is an empty list.
    const auto table = headers.indexOf ("[Ordinal/Name Pointer] Table");

    for (int index = table + 1; table >= 0 && index < headers.size(); ++index)
    {
        const auto line = headers[index].trim();

        if (!line.startsWithChar ('['))
            break;

        names.add (line.fromFirstOccurrenceOf ("]", false, false).trim());
    }

    return names;
}

// Lower case makes "KERNEL32.dll" match the "kernel32.dll" of the list below, as Windows ignores
// case in file names. The set drops repeated entries.
std::set<juce::String> importedLibraries (const juce::StringArray& headers)
{
    std::set<juce::String> libraries;

    for (const auto& line : headers)
        if (line.trim().startsWith ("DLL Name:"))
            libraries.insert (line.fromFirstOccurrenceOf ("DLL Name:", false, false).trim().toLowerCase());

    return libraries;
}

// Libraries that every Windows installation has in its system folder.
const std::set<juce::String> windowsSystemLibraries {
    "advapi32.dll", "bcrypt.dll",  "comctl32.dll", "comdlg32.dll", "crypt32.dll",  "d2d1.dll",
    "d3d11.dll",    "dwmapi.dll",  "dwrite.dll",   "dxgi.dll",     "gdi32.dll",    "imm32.dll",
    "kernel32.dll", "msvcrt.dll",  "ole32.dll",    "oleaut32.dll", "opengl32.dll", "rpcrt4.dll",
    "secur32.dll",  "shell32.dll", "shlwapi.dll",  "user32.dll",   "uxtheme.dll",  "version.dll",
    "wininet.dll",  "winmm.dll",   "ws2_32.dll",   "wsock32.dll"
};

// The values of the version resource, as windres writes it back in resource-script form.
struct VersionResource
{
    juce::StringPairArray strings;
    juce::String fileVersion;
};

VersionResource versionResource (const juce::File& binary)
{
    VersionResource resource;

    for (const auto& line : linesOf (binary, { ORVANTE_MINGW_WINDRES, "-J", "coff", "-O", "rc", "-i" }))
    {
        const auto text = line.trim();

        // The spaces go so that "FILEVERSION 1, 8, 0, 0" and "FILEVERSION 1,8,0,0" both give
        // "1,8,0,0".
        if (text.startsWith ("FILEVERSION"))
            resource.fileVersion =
                text.fromFirstOccurrenceOf ("FILEVERSION", false, false).removeCharacters (" ");

        // VALUE "Key", "Value"
        if (text.startsWith ("VALUE \"") && text.containsChar (','))
        {
            const auto key =
                text.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto value = text.fromFirstOccurrenceOf (",", false, false).trim();

            // Unquoted values, such as the numbers of a Translation entry, are left out of the
            // strings.
            if (value.startsWithChar ('"'))
                resource.strings.set (key, value.unquoted());
        }
    }

    return resource;
}
} // namespace

TEST (WindowsBundle, ExportsExactlyTheThreeEntryPointsAHostLooksFor)
{
    auto names = exportedNames (privateHeaders (windowsLibrary()));
    // Sorted so that the comparison does not depend on the table's order; an extra name fails it
    // as much as a missing one.
    names.sort (false);

    EXPECT_EQ (names.joinIntoString (" "), "ExitDll GetPluginFactory InitDll");
}

TEST (WindowsBundle, NeedsNoLibraryBesideItself)
{
    // Linked statically: no C++ runtime, threads, zlib, libpng or libjpeg DLL to ship beside the files.
    for (const auto& binary : { windowsLibrary(), windowsHostTool })
    {
        SCOPED_TRACE (binary.getFileName());
        const auto imports = importedLibraries (privateHeaders (binary));
        // An empty set would pass the loop below without a single check, so one library that must
        // be there is asked for first.
        EXPECT_TRUE (imports.count ("kernel32.dll") == 1) << "the import table was not read";

        for (const auto& library : imports)
            EXPECT_TRUE (windowsSystemLibraries.count (library) == 1)
                << library << " is not a Windows system library (if it is one, add it to the list)";
    }
}

TEST (WindowsBundle, VersionResourceNamesProductVendorAndVersion)
{
    const auto resource = versionResource (windowsLibrary());

    const struct
    {
        const char* key;
        const char* value;
    } cases[] = { { "CompanyName", "HALVANE AUDIO" },
                  { "FileDescription", "ORVANTE" },
                  { "ProductName", "ORVANTE" },
                  { "FileVersion", "1.8.0" },
                  { "ProductVersion", "1.8.0" } };

    // A key missing from the resource reads as an empty string and so fails here too.
    for (const auto& c : cases)
        EXPECT_EQ (resource.strings[c.key], c.value) << c.key;

    EXPECT_EQ (resource.fileVersion, "1,8,0,0");
}
