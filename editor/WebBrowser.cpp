#include "WebBrowser.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace orvante
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// Only absolute folders count: an empty or relative PATH entry would make the opener depend on the host's
// working folder.
std::string findOnPath (const char* program)
{
    const auto folders =
        juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    for (const auto& folder : folders)
    {
        if (!juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (program);
        const auto path = candidate.getFullPathName().toStdString();

        if (candidate.existsAsFile() && ::access (path.c_str(), X_OK) == 0)
            return path;
    }

    return {};
}

// Runs in the grandchild of a process that may have many threads: async-signal-safe calls only, on data
// prepared before the fork.
[[noreturn]] void execOpener (const char* path, char* const* argv, int maxDescriptor) noexcept
{
    ::setsid();

    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    ::sigemptyset (&defaultAction.sa_mask);

    // Signals the host ignores would stay ignored across exec.
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction (signal, &defaultAction, nullptr);

    sigset_t noSignals;
    ::sigemptyset (&noSignals);
    ::sigprocmask (SIG_SETMASK, &noSignals, nullptr);

    if (const auto devNull = ::open ("/dev/null", O_RDWR); devNull >= 0)
    {
        ::dup2 (devNull, STDIN_FILENO);
        ::dup2 (devNull, STDOUT_FILENO);
        ::dup2 (devNull, STDERR_FILENO);
    }

    // The host's files, sockets and devices are none of the browser's business.
    auto closedAll = false;
#ifdef SYS_close_range
    closedAll = ::syscall (SYS_close_range, 3u, ~0u, 0u) == 0;
#endif

    for (int descriptor = 3; !closedAll && descriptor <= maxDescriptor; ++descriptor)
        ::close (descriptor);

    ::execve (path, argv, environ);
    ::_exit (127);
}
} // namespace

bool openInWebBrowser (const juce::String& address)
{
    if (address.isEmpty() || address.startsWithChar ('-'))
        return false;

    auto path = findOnPath ("xdg-open");

    if (path.empty())
        return false;

    std::string name ("xdg-open");
    std::string argument (address.toStdString());
    char* argv[] = { name.data(), argument.data(), nullptr };
    const auto openLimit = ::sysconf (_SC_OPEN_MAX);
    const auto maxDescriptor = openLimit > 0 && openLimit < 65536 ? static_cast<int> (openLimit) - 1 : 65535;

    // The intermediate child starts the opener and leaves at once: the opener is then adopted by the
    // system, which reaps it, and this thread waits only for those two forks, never for the opener.
    const auto child = ::fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        const auto grandchild = ::fork();

        if (grandchild == 0)
            execOpener (path.c_str(), argv, maxDescriptor);

        ::_exit (grandchild < 0 ? 1 : 0);
    }

    int status = 0;

    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return errno == ECHILD; // a host that reaps its children itself got there first

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#else
bool openInWebBrowser (const juce::String& address)
{
    if (address.isEmpty() || address.startsWithChar ('-'))
        return false;

    return juce::Process::openDocument (address, {});
}
#endif
} // namespace orvante
