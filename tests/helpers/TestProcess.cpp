/*
 * Starts child processes with fork and exec and collects what they write through pipes. run()
 * reads both streams until they close, then waits for the exit status, all against one deadline.
 * Background keeps its child running and hands out its stderr line by line. Both go through
 * spawn(), after which the caller closes its own copies of the write ends.
 */
#include "TestProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace testprocess
{
namespace
{
struct Pipe
{
    // The order matters: pipe2 stores the read end first and the write end second. With O_CLOEXEC
    // both vanish at exec, and only the dup2 copies on stdout and stderr survive in the child.
    int read = -1, write = -1;

    bool open() { return ::pipe2 (&read, O_CLOEXEC) == 0; }
};

// Only async-signal-safe calls between fork and exec: the test process has threads.
int spawn (const juce::StringArray& command, int outFd, int errFd, juce::int64 fileSizeLimit)
{
    std::vector<std::string> storage;

    for (const auto& word : command)
        storage.push_back (word.toStdString());

    // Pointers are taken only once storage is complete, since a growing vector would move the
    // strings. All this happens before the fork because allocating is not async-signal-safe.
    std::vector<char*> argv;

    for (auto& word : storage)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    const auto pid = ::fork();

    // The child never returns from this block: either exec replaces it, or it ends with 127, which
    // the parent sees as an ordinary exit code.
    if (pid == 0)
    {
        ::dup2 (outFd, STDOUT_FILENO);
        ::dup2 (errFd, STDERR_FILENO);
        // A child that reads its stdin gets end of file at once instead of waiting for a terminal.
        const auto devNull = ::open ("/dev/null", O_RDONLY);
        ::dup2 (devNull, STDIN_FILENO);

        if (fileSizeLimit > 0)
        {
            const rlimit limit { (rlim_t) fileSizeLimit, (rlim_t) fileSizeLimit };
            ::setrlimit (RLIMIT_FSIZE, &limit);
        }

        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }

    return pid;
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

Run run (const juce::StringArray& command, const Options& options)
{
    Run result;
    Pipe out, err;

    if (!out.open() || !err.open())
        return result;

    // The write ends are closed right after this, as the pipes would otherwise never report end of
    // file to this process.
    const auto pid = spawn (command, out.write, err.write, options.fileSizeLimit);
    ::close (out.write);
    ::close (err.write);

    if (pid < 0)
    {
        ::close (out.read);
        ::close (err.read);
        return result;
    }

    const auto deadline = nowMs() + options.timeoutMs;
    pollfd fds[2] = { { out.read, POLLIN, 0 }, { err.read, POLLIN, 0 } };
    juce::MemoryOutputStream texts[2];
    int open = 2;

    // Both pipes are served in one loop, because a child blocks when a pipe it writes to is full.
    // A grandchild that inherited a write end keeps the loop going up to the deadline.
    while (open > 0)
    {
        const auto left = deadline - nowMs();

        if (left <= 0)
        {
            result.timedOut = true;
            break;
        }

        if (::poll (fds, 2, (int) juce::jmin (left, 1000.0)) < 0 && errno != EINTR)
            break;

        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            char buffer[4096];
            const auto n = ::read (fds[i].fd, buffer, sizeof (buffer));

            if (n > 0)
            {
                texts[i].write (buffer, (size_t) n);
            }
            else if (n == 0 || errno != EINTR)
            {
                ::close (fds[i].fd);
                // poll ignores negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }

    for (auto& fd : fds)
        if (fd.fd >= 0)
            ::close (fd.fd);

    int status = 0;

    if (result.timedOut)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
    }
    else
    {
        // The pipes are closed once the child is gone; a child that closed them early still gets the
        // deadline.
        while (::waitpid (pid, &status, WNOHANG) == 0)
        {
            if (nowMs() > deadline)
            {
                result.timedOut = true;
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
                break;
            }

            juce::Thread::sleep (5);
        }

        // A child ended by a signal has no exit code and keeps the -1.
        if (!result.timedOut && WIFEXITED (status))
            result.exitCode = WEXITSTATUS (status);
    }

    result.out = texts[0].toString();
    result.err = texts[1].toString();
    return result;
}

Background::Background (const juce::StringArray& command)
{
    Pipe err;

    // pid and errorPipe stay -1 here, so waitForErrorLine() returns at once and the destructor has
    // nothing to do.
    if (!err.open())
        return;

    const auto devNull = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
    pid = spawn (command, devNull, err.write, 0);
    ::close (devNull);
    ::close (err.write);
    errorPipe = err.read;
}

Background::~Background()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
    }

    if (errorPipe >= 0)
        ::close (errorPipe);
}

std::optional<juce::String>
Background::waitForErrorLine (const std::function<bool (const juce::String&)>& condition, int timeoutMs)
{
    const auto deadline = nowMs() + timeoutMs;

    while (errorPipe >= 0)
    {
        // Lines already read are tried before the deadline is checked. With "a\nready\nb" pending
        // and a condition that accepts "ready", "a" is dropped, "ready" is returned and "b" stays
        // for the next call.
        while (pending.containsChar ('\n'))
        {
            const auto line = pending.upToFirstOccurrenceOf ("\n", false, false);
            pending = pending.fromFirstOccurrenceOf ("\n", false, false);

            if (condition (line))
                return line;
        }

        const auto left = deadline - nowMs();

        if (left <= 0)
            return std::nullopt;

        pollfd fd { errorPipe, POLLIN, 0 };

        if (::poll (&fd, 1, (int) left) <= 0)
            continue;

        char buffer[1024];
        const auto n = ::read (errorPipe, buffer, sizeof (buffer));

        // End of file or an error: a last line without \n is never offered to the condition.
        if (n <= 0)
            return std::nullopt;

        pending += juce::String::fromUTF8 (buffer, (int) n);
    }

    return std::nullopt;
}
} // namespace testprocess
