/*
 * Turns the command line into a port and a single response, runs the server with them and waits
 * for SIGINT or SIGTERM. Options are applied from left to right, so of several that set the same
 * thing, such as the body, the last one wins. Request lines come back from the connection threads
 * through a callback that writes them to the log or to standard output. Start-up errors end the
 * program with exit code 2, a requested stop with 0.
 */
#include "AnnouncementServer.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
constexpr auto usage = R"(Usage: orvante-announcement-server [options]

Serves GET /api/announcements and /api/announcements/track on 127.0.0.1 and prints the request
line of every request it receives. The delay, the closing, --trickle, --endless and --redirect
apply to every request, the reports included.

  --port N        port to listen on (default 8765; 0 takes any free port)
  --body FILE     answer the list request with the bytes of FILE (default: a built-in example)
  --empty         answer with an empty body
  --huge N        answer with a generated list of N entries
  --binary N      answer with N bytes that are not text
  --status N      status code of the list answer (default 200)
  --delay-ms N    wait N ms before every answer
  --close         close every connection without answering
  --trickle N     send every answer at N bytes a second
  --endless       answer with a list that never ends (for at most a minute)
  --cut-short N   declare the whole body but close after its first N bytes
  --redirect URL  answer with a redirect (302) to URL
  --log FILE      append the request lines to FILE instead of printing them
  --help          print this text
)";

// A signal handler may do very little: it sets this flag, and the main thread does the actual
// stopping.
std::atomic<bool> stopRequested { false };

void requestStop (int)
{
    stopRequested = true;
}

int fail (const juce::String& message)
{
    // Messages go to standard error, which leaves standard output to the request lines.
    std::cerr << message << "\n\n" << usage;
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    int port = 8765;
    AnnouncementServer::Response response;
    response.body = AnnouncementServer::exampleBody();
    juce::File logFile;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        // An option with a value has to be named here as well as in the chain below; otherwise its
        // value would be taken for the next option. One whose value is text also needs an
        // exception in the digit check.
        const auto takesValue = option == "--port" || option == "--body" || option == "--huge" ||
                                option == "--binary" || option == "--status" || option == "--delay-ms" ||
                                option == "--log" || option == "--trickle" || option == "--cut-short" ||
                                option == "--redirect";

        if (takesValue && i + 1 >= argc)
            return fail ("Missing value for " + option);

        // The increment consumes the value, so "--port 9000" uses up two arguments in one pass.
        const juce::String value (takesValue ? argv[++i] : "");

        if (option == "--help")
        {
            std::cout << usage;
            return 0;
        }

        // getIntValue() turns "abc" into 0, which would pass as a valid port, so anything but
        // digits is refused here. That includes a minus sign: "-1" is an error.
        if (takesValue && option != "--body" && option != "--log" && option != "--redirect" &&
            (value.isEmpty() || !value.containsOnly ("0123456789")))
            return fail ("Not a number: " + option + " " + value);

        if (option == "--port")
            port = value.getIntValue();
        else if (option == "--body")
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

            // Loading appends to a block: the file's bytes replace the built-in example.
            juce::MemoryBlock body;

            if (!file.loadFileAsData (body))
                return fail ("Cannot read " + file.getFullPathName());

            response.body = std::move (body);
        }
        else if (option == "--empty")
            response.body.reset();
        else if (option == "--huge")
            response.body = AnnouncementServer::generatedListBody (value.getIntValue());
        else if (option == "--binary")
        {
            // Read as 64 bits, so a count above 2147483647 is not cut down to an int.
            response.body = AnnouncementServer::binaryBody (static_cast<size_t> (value.getLargeIntValue()));
            response.contentType = "application/octet-stream";
        }
        else if (option == "--status")
            response.status = value.getIntValue();
        else if (option == "--delay-ms")
            response.delayMs = value.getIntValue();
        else if (option == "--close")
            response.closeWithoutAnswer = true;
        else if (option == "--trickle")
            response.bytesPerSecond = value.getIntValue();
        else if (option == "--endless")
            response.endless = true;
        else if (option == "--cut-short")
            response.cutShortAfter = value.getIntValue();
        else if (option == "--redirect")
            response.redirectTo = value;
        else if (option == "--log")
            logFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            return fail ("Unknown option " + option);
    }

    // Declared before the server, so it is destroyed after it: the callback holds a reference to
    // this pointer and runs on the server's threads.
    std::unique_ptr<juce::FileOutputStream> log;

    if (logFile != juce::File())
    {
        // The stream starts at the end of an existing file, so earlier lines are kept.
        log = std::make_unique<juce::FileOutputStream> (logFile);

        if (!log->openedOk())
            return fail ("Cannot write " + logFile.getFullPathName());
    }

    AnnouncementServer server;
    server.setListResponse (response);
    // Set before start(), as a request may arrive right after it. The server makes these calls one
    // at a time, so lines do not mix and the stream needs no lock.
    server.onRequestLine = [&log] (const juce::String& line)
    {
        if (log != nullptr)
        {
            *log << line << "\n";
            // Without this, lines would sit in the stream's buffer and a program watching the file
            // would see them late.
            log->flush();
        }
        else
        {
            std::cout << line << std::endl;
        }
    };

    if (!server.start (port))
        return fail ("Cannot listen on 127.0.0.1:" + juce::String (port));

    // Asks the server for the port, because with "--port 0" the system has chosen it.
    std::cerr << "Listening on http://127.0.0.1:" << server.getPort() << std::endl;

    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    // The handler does not wake this thread, so a stop can take up to 100 ms to be noticed.
    while (!stopRequested)
        juce::Thread::sleep (100);

    // Ends the threads that use the callback while the log is still open.
    server.stop();
    return 0;
}
