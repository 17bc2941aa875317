/*
 * Implements the system clock and the test clock, and holds the pointer through which the rest of
 * the program reaches the installed one. Both clocks count wall time in milliseconds from 30
 * December 1899 UTC and turn it into local time only when Now is asked. SignalSafeNow skips that
 * conversion for the system clock and adds the offset last stored by NoteUtcOffset, which is 0
 * until that function has run.
 */
#include "Clock.h"

#include "LocalTime.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace {
// Added to Unix milliseconds to reach the clock's own zero point: 25569 days are 2209161600000 ms.
constexpr std::int64_t kUnixEpochMs = 25569LL * 86400000LL; // 1 January 1970 as a day number

// Arms the timer for a moment that never comes, to be cancelled by the next setting of the clock.
void ArmCancelOnSet(int fd)
{
    itimerspec never {};
    never.it_value.tv_sec = std::numeric_limits<time_t>::max(); // the kernel clamps it to its last moment
    timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr);
}
} // namespace

TSystemClock::TSystemClock()
    : wallTimer_(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (wallTimer_.Get() >= 0)
        ArmCancelOnSet(wallTimer_.Get());
}

std::int64_t TSystemClock::MonotonicMs()
{
    const auto now = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

TWaitSource TSystemClock::WallMoved()
{
    if (wallTimer_.Get() < 0)
        return { -1, nullptr };
    // The test captures this, so the clock must outlive every wait that holds the source.
    return { wallTimer_.Get(), [this] { return TakeWallMove(); } };
}

// A cancelled timer reads ECANCELED; it is armed again for the next setting.
bool TSystemClock::TakeWallMove()
{
    std::uint64_t expirations = 0;
    // The descriptor is non-blocking: with no setting of the clock the read fails with EAGAIN,
    // which counts as no move.
    if (read(wallTimer_.Get(), &expirations, sizeof expirations) >= 0 || errno != ECANCELED)
        return false;
    ArmCancelOnSet(wallTimer_.Get());
    return true;
}

TDateTime TSystemClock::Now()
{
    return LocalOfReal(RealNowMs());
}

std::int64_t TSystemClock::RealNowMs()
{
    const auto now = std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() + kUnixEpochMs;
}

TDateTime LocalDateTimeOfEpochNs(std::int64_t ns)
{
    std::int64_t secs = ns / 1000000000;
    std::int64_t rest = ns % 1000000000;
    // Division truncates towards zero, so moments before 1970 need a step down: -1 ns gives 0 s
    // and -1 ns, corrected to -1 s and 999999999 ns, which is 999 ms into the second before.
    if (rest < 0) {
        --secs;
        rest += 1000000000;
    }
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm local {};
    localtime_r(&t, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
        EncodeTime(
            local.tm_hour, local.tm_min, local.tm_sec >= 60 ? 59 : local.tm_sec, static_cast<int>(rest / 1000000));
}

void TSystemClock::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TTestClock::TTestClock(TDateTime start)
    : ms_(RealMsOfLocal(DateTimeToMs(start)))
{
}

TDateTime TTestClock::Now()
{
    return LocalOfReal(ms_.load());
}

void TTestClock::Sleep(int milliseconds)
{
    if (milliseconds > 0) {
        ms_.fetch_add(milliseconds);
        monotonicMs_.fetch_add(milliseconds);
    }
    // Runs after the time has moved, so actions and hook see the new moment. A pause of 0 or less
    // moves nothing but still runs both.
    RunDueActions();
    CallHook();
}

void TTestClock::Set(TDateTime moment)
{
    ms_.store(RealMsOfLocal(DateTimeToMs(moment)));
}

void TTestClock::Advance(std::int64_t milliseconds)
{
    ms_.fetch_add(milliseconds);
    if (milliseconds > 0)
        monotonicMs_.fetch_add(milliseconds);
}

void TTestClock::MoveWall(std::int64_t milliseconds)
{
    // The time moves before the flag is raised, so a waiter that sees the flag recomputes from the
    // new time.
    ms_.fetch_add(milliseconds);
    wallMoved_.store(true);
}

TWaitSource TTestClock::WallMoved()
{
    // Taking the flag clears it in the same step; two moves before one look count as one.
    return { -1, [this] { return wallMoved_.exchange(false); } };
}

void TTestClock::OnSleep(std::function<void(TTestClock&)> hook)
{
    std::lock_guard<std::mutex> lock(hookMutex_);
    hook_ = std::move(hook);
}

namespace {
TSystemClock systemClock;
std::atomic<IClock*> currentClock { &systemClock };
} // namespace

IClock& Clock()
{
    return *currentClock.load();
}

namespace {
std::atomic<std::int64_t> utcOffsetMs { 0 };
} // namespace

void NoteUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local))
        utcOffsetMs.store(static_cast<std::int64_t>(local.tm_gmtoff) * 1000);
}

TDateTime SignalSafeNow()
{
    IClock* clock = currentClock.load();
    if (clock != &systemClock)
        return clock->Now();
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::int64_t ms = static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return MsToDateTime(ms + utcOffsetMs.load() + kUnixEpochMs);
}

void SetClock(IClock* clock)
{
    currentClock.store(clock ? clock : &systemClock);
}
