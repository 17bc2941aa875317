// A clock that runs faster than the real one from a given real moment; end-to-end tests run the
// real daemon on it through the environment variable VKD_TEST_CLOCK.
#pragma once

#include "Clock.h"

#include <chrono>
#include <cstdint>
#include <string>

class TScaledClock : public IClock {
public:
    // Real time starts at startRealMs and runs factor times as fast as the steady clock.
    TScaledClock(std::int64_t startRealMs, int factor);
    TDateTime Now() override;
    std::int64_t RealNowMs() override;
    // Waits the given simulated milliseconds: a factor-th of them in real time.
    void Sleep(int milliseconds) override;
    // Waits on the sources for a factor-th of the simulated milliseconds.
    int Wait(int milliseconds, const std::vector<TWaitSource>& sources) override;

private:
    std::int64_t startRealMs_;
    int factor_;
    std::chrono::steady_clock::time_point origin_;
    TSystemClock system_;
};

// VKD_TEST_CLOCK="YYYY-MM-DD HH:MM:SS*factor" (a UTC moment; factor 1 to 10000) installs a
// scaled clock for the life of the process and returns True; without the variable nothing
// changes. A value of another form raises EConvertError.
bool InstallClockFromEnvironment();
