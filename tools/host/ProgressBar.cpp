/*
 * Draws a text bar on stderr and redraws it when the whole percentage changes, so frequent update
 * calls cost little output.
 */
#include "ProgressBar.h"

#include <iostream>

#include <unistd.h>

namespace
{
constexpr int barWidth = 40;
}

// A total of at least 1 keeps update from dividing by zero.
ProgressBar::ProgressBar (juce::int64 totalCount, bool wanted)
    : total (std::max<juce::int64> (totalCount, 1))
    , enabled (wanted && isatty (STDERR_FILENO) != 0)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (juce::int64 done)
{
    if (!enabled)
        return;

    const auto percent = static_cast<int> (std::clamp<juce::int64> (done * 100 / total, 0, 100));

    if (percent == lastPercent)
        return;

    lastPercent = percent;
    const auto filled = percent * barWidth / 100;
    std::cerr << "\r[" << std::string (static_cast<size_t> (filled), '#')
              << std::string (static_cast<size_t> (barWidth - filled), '.') << "] " << percent << " %"
              << std::flush;
}

// The widest bar takes 48 columns, 40 cells plus "[", "] ", "100" and " %", which is barWidth + 8.
// Resetting lastPercent makes a second call do nothing.
void ProgressBar::finish()
{
    if (!enabled || lastPercent < 0)
        return;

    // Clears the bar so the summary starts on a clean line.
    std::cerr << "\r" << std::string (barWidth + 8, ' ') << "\r" << std::flush;
    lastPercent = -1;
}
