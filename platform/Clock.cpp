#include "Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

TDateTime TSystemClock::Now()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec >= 60 ? 59 : local.tm_sec,
                      static_cast<int>(ms % 1000));
}

void TSystemClock::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TTestClock::TTestClock(TDateTime start) : ms_(DateTimeToMs(start)) {}

TDateTime TTestClock::Now()
{
    return MsToDateTime(ms_.load());
}

void TTestClock::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        ms_.fetch_add(milliseconds);
    std::function<void(TTestClock&)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex_);
        hook = hook_;
    }
    if (hook)
        hook(*this);
}

void TTestClock::Set(TDateTime moment)
{
    ms_.store(DateTimeToMs(moment));
}

void TTestClock::Advance(std::int64_t milliseconds)
{
    ms_.fetch_add(milliseconds);
}

void TTestClock::OnSleep(std::function<void(TTestClock&)> hook)
{
    std::lock_guard<std::mutex> lock(hookMutex_);
    hook_ = std::move(hook);
}

namespace {
TSystemClock systemClock;
std::atomic<IClock*> currentClock{&systemClock};
} // namespace

IClock& Clock()
{
    return *currentClock.load();
}

void SetClock(IClock* clock)
{
    currentClock.store(clock ? clock : &systemClock);
}
