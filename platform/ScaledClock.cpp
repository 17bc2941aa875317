/*
 * Maps the steady clock onto a simulated UTC time line: the real time elapsed since construction
 * is multiplied by the factor and added to the start moment. Sleeps and waits go the other way and
 * divide by the factor, so both directions agree. InstallClockFromEnvironment parses the setting,
 * builds the clock and hands it to SetClock.
 */
#include "ScaledClock.h"

#include "Errors.h"
#include "Files.h"
#include "LocalTime.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

TScaledClock::TScaledClock(std::int64_t startRealMs, int factor)
    : startRealMs_(startRealMs)
    , factor_(factor)
    , origin_(std::chrono::steady_clock::now())
{
}

std::int64_t TScaledClock::RealNowMs()
{
    const auto elapsed = std::chrono::steady_clock::now() - origin_;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    // Counting in microseconds keeps fractions of a millisecond that the factor makes visible: at
    // factor 60, 500 us elapsed give 500 * 60 / 1000 = 30 ms.
    return startRealMs_ + us * factor_ / 1000;
}

TDateTime TScaledClock::Now()
{
    return LocalOfReal(RealNowMs());
}

void TScaledClock::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t { milliseconds } * 1000 / factor_));
}

int TScaledClock::Wait(int milliseconds, const std::vector<TWaitSource>& sources)
{
    // At least a millisecond of real waiting for any simulated wait, so that no wait spins.
    const int real = milliseconds <= 0 ? 0 : std::max(1, milliseconds / factor_);
    return system_.Wait(real, sources);
}

bool InstallClockFromEnvironment()
{
    const auto value = GetEnv("VKD_TEST_CLOCK");
    if (!value)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, factor = 0;
    char tail = 0;
    TDateTime date = 0.0, time = 0.0;
    // Exactly seven conversions must succeed; text after the factor fills tail, makes eight and is
    // refused.
    if (std::sscanf(value->c_str(), "%d-%d-%d %d:%d:%d*%d%c", &y, &mo, &d, &h, &mi, &s, &factor, &tail) != 7 ||
        factor < 1 || factor > 10000 || !TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, 0, time))
        throw EConvertError("VKD_TEST_CLOCK is not \"YYYY-MM-DD HH:MM:SS*factor\": " + *value);
    // Static, because SetClock receives a bare pointer that must outlive this call.
    static std::unique_ptr<TScaledClock> clock;
    clock = std::make_unique<TScaledClock>(DateTimeToMs(date + time), factor);
    SetClock(clock.get());
    return true;
}
