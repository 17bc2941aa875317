// The one clock of the system: every read of now and every pause goes through it.
#pragma once

#include "DateUtils.h"
#include "FileDescriptor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Something that can end a wait before its time. Fd (-1: none) wakes the wait when it becomes
// readable; Ready, when set, decides whether the source is ready, else a readable Fd is.
struct TWaitSource {
    int Fd = -1;
    std::function<bool()> Ready;
};

class IClock {
public:
    virtual ~IClock() = default;
    // Local date and time: the real time under the zone's rules.
    virtual TDateTime Now() = 0;
    // Real (UTC) time in milliseconds since 30 December 1899 00:00 UTC; it does not move at a
    // change of summer time.
    virtual std::int64_t RealNowMs() = 0;
    // Milliseconds of a clock that only runs forward and that a move of the wall clock does not
    // touch; the lengths of waits are measured on it.
    virtual std::int64_t MonotonicMs() = 0;
    // Ready once the wall clock was set (moved at a stroke, not slewed) since the source was last
    // ready; a wait for a moment of the wall clock includes it, so the moment can be recomputed.
    // For the main thread's waits only.
    virtual TWaitSource WallMoved() = 0;
    // Pause the calling thread.
    virtual void Sleep(int milliseconds) = 0;
    // Waits until the milliseconds have passed or a source is ready: the index of the first
    // ready source, or -1 when the time ran out.
    virtual int Wait(int milliseconds, const std::vector<TWaitSource>& sources) = 0;
};

// The system's clock in local time; pauses really wait.
class TSystemClock : public IClock {
public:
    TSystemClock();
    TDateTime Now() override;
    std::int64_t RealNowMs() override;
    std::int64_t MonotonicMs() override;
    // A timer on the real-time clock that a setting of that clock cancels (timerfd); a source that
    // is never ready when no such timer can be had.
    TWaitSource WallMoved() override;
    void Sleep(int milliseconds) override;
    // Blocks in poll(2) on the sources' descriptors; the time is measured on the monotonic clock.
    int Wait(int milliseconds, const std::vector<TWaitSource>& sources) override;

private:
    bool TakeWallMove();

    TFd wallTimer_;
};

// A clock that tests move themselves: a pause moves simulated time forward at once. It keeps
// real time and a monotonic time of its own; local times are converted with the zone's rules (TZ).
// Pauses, waits and Advance move both; Set, SetRealMs and MoveWall move the wall clock only.
class TTestClock : public IClock {
public:
    // start and Set take a local time (its first occurrence when a change repeats it).
    explicit TTestClock(TDateTime start = 0.0);
    TDateTime Now() override;
    std::int64_t RealNowMs() override { return ms_.load(); }
    std::int64_t MonotonicMs() override { return monotonicMs_.load(); }
    // Ready once after each MoveWall.
    TWaitSource WallMoved() override;
    void Sleep(int milliseconds) override;
    // Moves simulated time on to the next action due (see At) or to the wait's end, whichever
    // comes first, and looks at the sources (descriptors without blocking) after each move.
    int Wait(int milliseconds, const std::vector<TWaitSource>& sources) override;

    void Set(TDateTime moment);
    void SetRealMs(std::int64_t realMs) { ms_.store(realMs); }
    // Time passes: the wall clock moves by the milliseconds, the monotonic one too when they are
    // more than 0.
    void Advance(std::int64_t milliseconds);
    // The wall clock is set forward (or back, below 0) while the monotonic one stands still, as a
    // user or a time service sets it.
    void MoveWall(std::int64_t milliseconds);
    // Real time in milliseconds, as RealNowMs.
    std::int64_t NowMs() const { return ms_.load(); }
    // Called after every pause with the new time; lets a test act at a simulated moment.
    void OnSleep(std::function<void(TTestClock&)> hook);
    // Runs the action once, in the pausing thread, when a pause or wait reaches the moment.
    void At(TDateTime moment, std::function<void()> action);

private:
    void RunDueActions();
    void CallHook();

    std::mutex actionsMutex_;
    std::vector<std::pair<std::int64_t, std::function<void()>>> actions_;
    std::atomic<std::int64_t> ms_;
    std::atomic<std::int64_t> monotonicMs_ { 0 };
    std::atomic<bool> wallMoved_ { false };
    std::mutex hookMutex_;
    std::function<void(TTestClock&)> hook_;
};

// The clock in use; the system clock unless a test installed another.
IClock& Clock();
// Installs a clock (nullptr restores the system clock). The caller keeps ownership.
void SetClock(IClock* clock);

// Local date and time of a moment given in nanoseconds since the Unix epoch (file time stamps).
TDateTime LocalDateTimeOfEpochNs(std::int64_t ns);

inline TDateTime Now()
{
    return Clock().Now();
}
inline std::int64_t RealNowMs()
{
    return Clock().RealNowMs();
}
inline std::int64_t MonotonicNowMs()
{
    return Clock().MonotonicMs();
}
// Now() for signal handlers: no locks, no allocation. The system clock is read directly and
// shifted by the UTC offset noted by NoteUtcOffset(); another installed clock gives its Now().
TDateTime SignalSafeNow();
// Notes the local UTC offset for SignalSafeNow(); not for signal handlers.
void NoteUtcOffset();
inline TDateTime Date()
{
    return DateOf(Clock().Now());
}
inline void SleepMs(int milliseconds)
{
    Clock().Sleep(milliseconds);
}
