/*
 * Turns the argument list into the public fields that the commands read, and checks it on the way.
 * parse() takes the command word first, because parseOption() needs it to refuse options of
 * another command, then walks the rest: words starting with "--" are options, others are files.
 * The read helpers convert and range-check a value and write it only on success. The first failure
 * ends the walk, and the number of files is checked only once the rest has passed.
 */
#include "CommandLine.h"

#include "ParameterRange.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Whole limits print without decimals, so -60.0 reads "-60" in the message while 0.5 keeps its
// fraction.
juce::String formatLimit (double value)
{
    return value == std::floor (value) ? juce::String (static_cast<juce::int64> (value))
                                       : juce::String (value);
}

// The whole text must be a finite number: "4dB", "" and "nan" are refused.
std::optional<double> toNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return std::nullopt;

    char* end = nullptr;
    // strtod reports overflow through errno but does not reset it on success, so a value left by
    // an earlier call would make a good number fail.
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    // The end pointer must reach the end of the text: for "4dB" it stops after the 4. strtod
    // itself accepts "inf" and "nan", hence the separate finite test.
    if (errno != 0 || end != utf8.c_str() + utf8.size() || !std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::Result readNumber (const juce::String& option, const juce::String& text, double minimum, double maximum,
                         const char* unit, double& value)
{
    const auto number = toNumber (text);

    if (!number.has_value())
        return juce::Result::fail (option + " needs a number, not " + quoted (text));

    // Both limits are allowed values. On either failure the caller's value stays as it was.
    if (*number < minimum || *number > maximum)
        return juce::Result::fail (option + " " + text + " is out of range: " + formatLimit (minimum) +
                                   " to " + formatLimit (maximum) + unit);

    value = *number;
    return juce::Result::ok();
}

juce::Result readInteger (const juce::String& option, const juce::String& text, int minimum, int maximum,
                          const char* unit, int& value)
{
    double number = 0.0;
    auto result = readNumber (option, text, minimum, maximum, unit, number);

    if (result.failed())
        return result;

    // The range was checked against int limits above, so the cast below cannot overflow. "512.5"
    // is refused here, while "5e2" passes as 500.
    if (number != std::floor (number))
        return juce::Result::fail (option + " needs a whole number, not " + quoted (text));

    value = static_cast<int> (number);
    return juce::Result::ok();
}

juce::Result readDb (const juce::String& option, const juce::String& text, float minimum, float maximum,
                     std::optional<float>& value)
{
    double number = 0.0;
    auto result = readNumber (option, text, minimum, maximum, " dB", number);

    // The optional is filled only on success, so an empty one still means that no valid value was
    // given.
    if (result.wasOk())
        value = static_cast<float> (number);

    return result;
}

juce::Result readPoint (const juce::String& option, const juce::String& text,
                        std::optional<juce::Point<int>>& value)
{
    // Anything but two parts leaves both numbers empty: "10" and "1,2,3" fail the same test as
    // "a,b". "10, 20" passes, since toNumber() trims each part.
    const auto parts = juce::StringArray::fromTokens (text, ",", {});
    const auto x = parts.size() == 2 ? toNumber (parts[0]) : std::nullopt;
    const auto y = parts.size() == 2 ? toNumber (parts[1]) : std::nullopt;

    // The upper bound of 100000 keeps the casts to int in range.
    if (!x.has_value() || !y.has_value() || *x != std::floor (*x) || *y != std::floor (*y) || *x < 0 ||
        *y < 0 || *x > 100000 || *y > 100000)
        return juce::Result::fail (option + " needs X,Y in whole pixels from 0, not " + quoted (text));

    value = juce::Point<int> (static_cast<int> (*x), static_cast<int> (*y));
    return juce::Result::ok();
}

// Lists the options that only render accepts. An option missing from both this list and the
// snapshot one is reported as unknown, except --plugin, which belongs to no single command.
bool isRenderOption (const juce::String& option)
{
    return juce::StringArray { "--block", "--push",       "--zone-width",   "--target",
                               "--state", "--save-state", "--keep-latency", "--float" }
        .contains (option);
}

bool isSnapshotOption (const juce::String& option)
{
    return option == "--after-ms" || option == "--mouse" || option == "--input";
}
} // namespace

juce::Result CommandLine::parse (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return juce::Result::fail ("no command given; run orvante-host --help");

    auto result = parseCommand (arguments[0]);

    // parseOption() gets the index by reference and advances it past a value it consumes, so that
    // value is not read again as a file. In "render a.wav --push 3 b.wav" the files are a.wav and
    // b.wav.
    for (int index = 1; result.wasOk() && index < arguments.size(); ++index)
    {
        const auto& argument = arguments[index];

        if (argument.startsWith ("--"))
            result = parseOption (argument, arguments, index);
        else
            files.add (argument);
    }

    return result.wasOk() ? checkFileCount() : result;
}

juce::Result CommandLine::parseCommand (const juce::String& word)
{
    if (word == "--help" || word == "-h" || word == "help")
        command = Command::help;
    else if (word == "info")
        command = Command::info;
    else if (word == "render")
        command = Command::render;
    else if (word == "snapshot")
        command = Command::snapshot;
    else
        return juce::Result::fail ("unknown command " + quoted (word) +
                                   "; the commands are info, render and snapshot");

    return juce::Result::ok();
}

juce::Result CommandLine::parseOption (const juce::String& option, const juce::StringArray& arguments,
                                       int& index)
{
    // Tested before the value is looked for, so "info --block" is told that the option does not
    // belong rather than that a value is missing.
    if ((isRenderOption (option) && command != Command::render) ||
        (isSnapshotOption (option) && command != Command::snapshot))
        return juce::Result::fail (option + " does not belong to this command");

    if (option == "--keep-latency")
    {
        keepLatency = true;
        return juce::Result::ok();
    }

    if (option == "--float")
    {
        floatOutput = true;
        return juce::Result::ok();
    }

    // The two flags without a value have returned by now; each option that passes this test needs
    // one.
    if (!isRenderOption (option) && !isSnapshotOption (option) && option != "--plugin")
        return juce::Result::fail ("unknown option " + option);

    if (index + 1 >= arguments.size())
        return juce::Result::fail (option + " needs a value");

    // The next argument is taken whatever it looks like, so negative levels such as "--push -3"
    // work, and a word starting with "--" would be taken as the value too.
    const auto value = arguments[++index];

    if (option == "--plugin")
        pluginPath = value;
    else if (option == "--state")
        statePath = value;
    else if (option == "--save-state")
        saveStatePath = value;
    else if (option == "--input")
        inputPath = value;
    else if (option == "--block")
        return readInteger (option, value, 1, 16384, " samples", blockSize);
    else if (option == "--push")
        return readDb (option, value, pushRange.minimumDb, pushRange.maximumDb, pushDb);
    else if (option == "--zone-width")
        return readDb (option, value, zoneWidthRange.minimumDb, zoneWidthRange.maximumDb, zoneWidthDb);
    else if (option == "--target")
        return readDb (option, value, minimumTargetDb, maximumTargetDb, targetDb);
    else if (option == "--after-ms")
        return readInteger (option, value, 0, 60000, " ms", afterMs);
    else if (option == "--mouse")
        return readPoint (option, value, mouse);

    // Only the options that store a path get here, since the numeric ones and --mouse have
    // returned their own result. An empty path is refused because the fields use an empty string
    // for "not given".
    if (value.isEmpty())
        return juce::Result::fail (option + " needs a file name");

    return juce::Result::ok();
}

juce::Result CommandLine::checkFileCount() const
{
    const auto count = files.size();

    switch (command)
    {
        // Help accepts stray file names, so asking for it does not fail over them.
        case Command::help:
            return juce::Result::ok();
        case Command::info:
            // No file is fine for info: the bundle then comes from --plugin or the default choice.
            return count <= 1 ? juce::Result::ok()
                              : juce::Result::fail ("info takes at most one plug-in bundle");
        case Command::render:
            return count == 2 ? juce::Result::ok() : juce::Result::fail ("render needs IN.wav and OUT.wav");
        case Command::snapshot:
            return count == 1 ? juce::Result::ok() : juce::Result::fail ("snapshot needs OUT.png");
    }

    return juce::Result::ok();
}

juce::String CommandLine::usage()
{
    // Defaults and limits are typed out here, not taken from the fields and range constants, so a
    // change to blockSize, afterMs or a dB range must be repeated in this text.
    return "Usage:\n"
           "  orvante-host info [PLUGIN.vst3]\n"
           "  orvante-host render IN.wav OUT.wav [options]\n"
           "  orvante-host snapshot OUT.png [--after-ms N] [--mouse X,Y] [--input IN.wav]\n"
           "\n"
           "Render options:\n"
           "  --block N          block size in samples (default 512)\n"
           "  --push DB          Push, -6 to 12 dB\n"
           "  --zone-width DB    Zone Width, 2 to 30 dB\n"
           "  --target DB        target level, -60 to -6 dB (set through the saved state)\n"
           "  --state FILE       restore a saved state first\n"
           "  --save-state FILE  keep the state after the render\n"
           "  --keep-latency     keep the plug-in's latency at the start of the output\n"
           "  --float            write 32-bit float (default 24-bit)\n"
           "\n"
           "Snapshot options:\n"
           "  --after-ms N       let the window run N ms before the picture (default 1000)\n"
           "  --mouse X,Y        move the mouse to X,Y in the window first (else beside it)\n"
           "  --input IN.wav     play this file, looped, meanwhile (default: a test signal)\n"
           "\n"
           "Every command takes --plugin PATH; without it ORVANTE_VST3, then this build's bundle.\n";
}
