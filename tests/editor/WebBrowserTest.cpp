#include "editor/WebBrowser.h"
#include "helpers/StandInOpener.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <ostream>
#include <thread>

namespace
{
struct HostileAddress
{
    const char* name;
    // CANARY stands for the canary file's full path.
    const char* text;
};

void PrintTo (const HostileAddress& address, std::ostream* out)
{
    *out << address.name;
}

class OpenerArguments : public testing::TestWithParam<HostileAddress>
{
};

// This process's children, running or zombie, that come from starting the opener: copies of this process
// (the name it runs under) and the opener itself.
std::vector<juce::String> openerChildren()
{
    std::vector<juce::String> names;
    const auto self = juce::String (::getpid());
    const auto ownName = juce::File ("/proc/self/comm").loadFileAsString().trim();

    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (comm) state ppid ...": the name may hold spaces and brackets, so read from the last one.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
        const auto parent = juce::StringArray::fromTokens (afterName, " ", {})[1];

        if (parent == self)
            names.push_back (
                stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false));
    }

    return names;
}

// Bounded: the stand-in gives up holding after 10 s on its own.
bool waitForFile (const juce::File& file)
{
    for (int attempt = 0; attempt < 1500 && !file.exists(); ++attempt)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    return file.exists();
}
} // namespace

TEST_P (OpenerArguments, ArriveAsOneArgumentAndRunNothing)
{
    StandInOpener opener;
    const auto canary = opener.file ("CANARY");
    const auto address =
        juce::String::fromUTF8 (GetParam().text).replace ("CANARY", canary.getFullPathName());

    ASSERT_TRUE (orvante::openInWebBrowser (address));
    ASSERT_TRUE (opener.waitForOpeners());

    const auto calls = opener.calls();
    ASSERT_EQ (calls.size(), 1u);
    ASSERT_EQ (calls[0].size(), 1u);
    EXPECT_EQ (calls[0][0], address.toStdString());
    EXPECT_FALSE (canary.exists());
}

INSTANTIATE_TEST_SUITE_P (
    ShellCharacters, OpenerArguments,
    testing::Values (HostileAddress { "semicolon", "https://example.test/a;touch CANARY" },
                     HostileAddress { "ampersands", "https://example.test/?a=1&b=2&touch CANARY&" },
                     HostileAddress { "commandSubstitution", "https://example.test/$(touch CANARY)" },
                     HostileAddress { "backticks", "https://example.test/`touch CANARY`" },
                     HostileAddress { "doubleQuotes", "https://example.test/\"; touch CANARY; \"" },
                     HostileAddress { "singleQuotes", "https://example.test/'; touch CANARY; '" },
                     HostileAddress { "spaces", "https://example.test/a b  c; touch CANARY" },
                     HostileAddress { "newline", "https://example.test/a\ntouch CANARY" },
                     HostileAddress { "pipeAndRedirect", "https://example.test/|touch CANARY>x" },
                     HostileAddress { "nonAscii", "https://example.test/caf\xc3\xa9/\xc2\xb1" }),
    [] (const testing::TestParamInfo<HostileAddress>& testCase)
    { return std::string (testCase.param.name); });

TEST (Opener, StartsNothingForAnEmptyAddressAnOptionOrAMissingOpener)
{
    StandInOpener opener;

    EXPECT_FALSE (orvante::openInWebBrowser ({}));
    EXPECT_FALSE (orvante::openInWebBrowser ("--help"));
    EXPECT_FALSE (orvante::openInWebBrowser ("-https://example.test"));

    opener.removeFromPath();
    EXPECT_FALSE (orvante::openInWebBrowser ("https://example.test"));

    EXPECT_FALSE (opener.waitForOpeners());
    EXPECT_TRUE (opener.calls().empty());
}

TEST (Opener, ReturnsWhileTheOpenerIsStillRunning)
{
    StandInOpener opener;
    const auto release = opener.file ("release");
    opener.holdUntil (release);

    ASSERT_TRUE (orvante::openInWebBrowser ("https://example.test/held"));

    // The stand-in cannot record before the release file exists, so the call did not wait for it.
    EXPECT_TRUE (opener.calls().empty());

    ASSERT_TRUE (release.create());
    ASSERT_TRUE (opener.waitForOpeners());
    ASSERT_EQ (opener.calls().size(), 1u);
    EXPECT_EQ (opener.calls()[0], std::vector<std::string> { "https://example.test/held" });
}

// As in a host, which is no subreaper: the opener is adopted by the system, and the host has no child left.
TEST (Opener, LeavesTheHostNoChildAndNoZombie)
{
    StandInOpener opener;
    ASSERT_EQ (::prctl (PR_SET_CHILD_SUBREAPER, 0), 0);
    const auto release = opener.file ("release");
    opener.holdUntil (release);

    ASSERT_TRUE (orvante::openInWebBrowser ("https://example.test/adopted"));

    // Neither the process that started the opener nor the opener is left a child of ours.
    EXPECT_EQ (openerChildren(), std::vector<juce::String>());

    ASSERT_TRUE (release.create());
    EXPECT_TRUE (waitForFile (opener.file ("record")));
    EXPECT_EQ (::prctl (PR_SET_CHILD_SUBREAPER, 1), 0);
}
