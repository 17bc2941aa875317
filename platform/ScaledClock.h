// A clock that runs faster than the real one from a given real moment; end-to-end tests run the
// daemon on it as velkodar_testclock, which takes it from the environment variable VKD_TEST_CLOCK.
#pragma once

#include "Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// A move of its wall clock: once moveAfterMs simulated milliseconds have passed, the wall clock
// stands byMs further on (back, below 0), and the monotonic clock runs on.
struct TWallMove {
    std::int64_t AfterMs = -1; // -1: none
    std::int64_t ByMs = 0;
};

class TScaledClock : public IClock {
public:
    // Real time starts at startRealMs and runs factor times as fast as the steady clock.
    TScaledClock(std::int64_t startRealMs, int factor, TWallMove move = {});
    TDateTime Now() override;
    std::int64_t RealNowMs() override;
    // Simulated milliseconds since the clock was made.
    std::int64_t MonotonicMs() override;
    // Ready once, when the move is done.
    TWaitSource WallMoved() override;
    // Waits the given simulated milliseconds: a factor-th of them in real time.
    void Sleep(int milliseconds) override;
    // Waits on the sources for a factor-th of the simulated milliseconds.
    // A wait that the move falls into ends at the move when a source is ready then.
    int Wait(int milliseconds, const std::vector<TWaitSource>& sources) override;

private:
    bool Moved();

    std::int64_t startRealMs_;
    int factor_;
    TWallMove move_;
    std::atomic<bool> moveTaken_ { false };
    std::chrono::steady_clock::time_point origin_;
    TSystemClock system_;
};

// VKD_TEST_CLOCK="YYYY-MM-DD HH:MM:SS*factor" (a UTC moment; factor 1 to 10000) installs a
// scaled clock for the life of the process and returns True; without the variable nothing
// changes. "@T+S" or "@T-S" behind it moves the wall clock by S seconds once T simulated seconds
// have passed. A value of another form raises EConvertError.
bool InstallClockFromEnvironment();
