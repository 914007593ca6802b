#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

// Waiting for something that another thread or a deferred message brings about: polled until it holds or
// a deadline passes, so that a test which never sees it fails instead of hanging.
namespace waiting
{
constexpr int defaultTimeoutMs = 5000;

// Runs the message loop in short slices (message thread only). True when the condition came to hold.
inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = defaultTimeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

// Runs the message loop for a while (message thread only): for what has no condition to poll, such as
// giving a refusal time to show that nothing changes.
inline void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Lets other threads run until the condition holds. True when it came to hold.
inline bool until (const std::function<bool()>& condition, int timeoutMs = defaultTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::yield();
    }

    return true;
}
} // namespace waiting
