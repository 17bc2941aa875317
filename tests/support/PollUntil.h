// Polling for tests that watch another process: a condition checked until it holds or time runs out.
#pragma once

#include "Clock.h"

#include <cstdint>
#include <functional>

// Checks the condition every 50 ms on the platform clock until it holds; false when it still
// does not hold after the seconds. Real time is measured, so a change of summer time does not
// move the deadline.
inline bool PollUntil(const std::function<bool()>& condition, int seconds)
{
    const std::int64_t end = RealNowMs() + std::int64_t { seconds } * 1000;
    while (!condition()) {
        if (RealNowMs() >= end)
            return false;
        SleepMs(50);
    }
    return true;
}
