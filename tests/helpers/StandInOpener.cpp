/*
 * Writes a shell script into a temporary folder of its own and steers it through environment
 * variables, which processes started later inherit. The script appends each call to a record file
 * in that folder, and calls() parses the file back. A test starts its openers, calls
 * waitForOpeners() so that the record is complete, and then reads calls(). The environment belongs
 * to the whole process, so two of these objects alive at once would overwrite each other's
 * settings.
 */
#include "StandInOpener.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

namespace
{
// Both names are also spelled out inside the script text, so a change here must be made there too.
constexpr auto recordVariable = "ORVANTE_TEST_OPENER_RECORD";
constexpr auto holdVariable = "ORVANTE_TEST_OPENER_HOLD";

// A shell script receives its arguments from exec as they are; "$@" hands them on untouched.
constexpr auto script = R"(#!/bin/sh
if [ -n "$ORVANTE_TEST_OPENER_HOLD" ]; then
    waited=0
    while [ ! -e "$ORVANTE_TEST_OPENER_HOLD" ] && [ "$waited" -lt 1000 ]; do
        sleep 0.01
        waited=$((waited + 1))
    done
fi
{ printf '%s\n' "$#"; printf '%s\0' "$@"; } >> "$ORVANTE_TEST_OPENER_RECORD"
)";
} // namespace

StandInOpener::StandInOpener()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("orvante-opener-" + juce::Uuid().toString()))
{
    EXPECT_TRUE (folder.createDirectory());
    const auto opener = folder.getChildFile ("xdg-open");
    // No byte order mark and plain \n endings: the kernel needs "#!" as the first two bytes, and a
    // \r would become part of the interpreter's name.
    EXPECT_TRUE (opener.replaceWithText (script, false, false, "\n"));
    EXPECT_TRUE (opener.setExecutePermission (true));

    const auto* path = std::getenv ("PATH");
    // Tells an unset PATH from an empty one, so that the destructor can restore either.
    hadPath = path != nullptr;
    savedPath = hadPath ? juce::String::fromUTF8 (path) : juce::String();
    ::setenv ("PATH", (folder.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
    ::setenv (recordVariable, folder.getChildFile ("record").getFullPathName().toRawUTF8(), 1);
    ::unsetenv (holdVariable);

    // An opener whose own parent has exited is now handed to this process instead of init, which
    // lets waitForOpeners() see it.
    EXPECT_EQ (::prctl (PR_SET_CHILD_SUBREAPER, 1), 0);
}

StandInOpener::~StandInOpener()
{
    // Comes first, because running openers still need the folder for their record, and orphans
    // reach this process only while it is the subreaper.
    waitForOpeners();
    ::prctl (PR_SET_CHILD_SUBREAPER, 0);

    if (hadPath)
        ::setenv ("PATH", savedPath.toRawUTF8(), 1);
    else
        ::unsetenv ("PATH");

    ::unsetenv (recordVariable);
    ::unsetenv (holdVariable);
    folder.deleteRecursively();
}

// Other children come and go too (the framework asks the desktop's settings tools), so only the stand-in's
// own processes count; the name is read while the process is still there to be waited for.
bool StandInOpener::waitForOpeners()
{
    auto waited = false;

    for (;;)
    {
        siginfo_t exited {};

        // WNOWAIT leaves the exited child as a zombie, so its /proc entry can still be read; the
        // waitpid below then removes it. Once no children are left the call fails, which ends the
        // loop.
        if (::waitid (P_ALL, 0, &exited, WEXITED | WNOWAIT) != 0)
        {
            if (errno == EINTR)
                continue;

            return waited;
        }

        const auto name =
            juce::File ("/proc/" + juce::String (exited.si_pid) + "/comm").loadFileAsString().trim();
        ::waitpid (exited.si_pid, nullptr, 0);

        if (name == "xdg-open")
            waited = true;
    }
}

std::vector<std::vector<std::string>> StandInOpener::calls() const
{
    juce::MemoryBlock record;
    folder.getChildFile ("record").loadFileAsData (record);
    const std::string bytes (static_cast<const char*> (record.getData()), record.getSize());

    std::vector<std::vector<std::string>> result;
    size_t position = 0;

    while (position < bytes.size())
    {
        const auto lineEnd = bytes.find ('\n', position);

        if (lineEnd == std::string::npos)
            break;

        // The count comes before the arguments, so these may be empty or contain newlines: "2\na
        // b\0\0" is read as "a b" and an empty string.
        const auto count = std::stoul (bytes.substr (position, lineEnd - position));
        position = lineEnd + 1;
        std::vector<std::string> arguments;

        for (unsigned long index = 0; index < count; ++index)
        {
            const auto end = bytes.find ('\0', position);

            if (end == std::string::npos)
                break;

            arguments.push_back (bytes.substr (position, end - position));
            position = end + 1;
        }

        result.push_back (arguments);
    }

    return result;
}

juce::File StandInOpener::file (const juce::String& name) const
{
    return folder.getChildFile (name);
}

void StandInOpener::holdUntil (const juce::File& release)
{
    ::setenv (holdVariable, release.getFullPathName().toRawUTF8(), 1);
}

// No system folder stays on PATH, so an installed xdg-open is not found by name either. The
// destructor puts the saved PATH back.
void StandInOpener::removeFromPath()
{
    const auto empty = folder.getChildFile ("empty");
    empty.createDirectory();
    ::setenv ("PATH", (empty.getFullPathName() + ":/nonexistent").toRawUTF8(), 1);
}
