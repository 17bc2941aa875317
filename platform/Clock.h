// The one clock of the system: every read of now and every pause goes through it.
#pragma once

#include "DateUtils.h"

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
    // Pause the calling thread.
    virtual void Sleep(int milliseconds) = 0;
    // Waits until the milliseconds have passed or a source is ready: the index of the first
    // ready source, or -1 when the time ran out.
    virtual int Wait(int milliseconds, const std::vector<TWaitSource>& sources) = 0;
};

// The system's clock in local time; pauses really wait.
class TSystemClock : public IClock {
public:
    TDateTime Now() override;
    std::int64_t RealNowMs() override;
    void Sleep(int milliseconds) override;
    // Blocks in poll(2) on the sources' descriptors; the time is measured on the monotonic clock.
    int Wait(int milliseconds, const std::vector<TWaitSource>& sources) override;
};

// A clock that tests move themselves: a pause moves simulated time forward at once. It keeps
// real time; local times are converted with the zone's rules (TZ).
class TTestClock : public IClock {
public:
    // start and Set take a local time (its first occurrence when a change repeats it).
    explicit TTestClock(TDateTime start = 0.0);
    TDateTime Now() override;
    std::int64_t RealNowMs() override { return ms_.load(); }
    void Sleep(int milliseconds) override;
    // Moves simulated time on to the next action due (see At) or to the wait's end, whichever
    // comes first, and looks at the sources (descriptors without blocking) after each move.
    int Wait(int milliseconds, const std::vector<TWaitSource>& sources) override;

    void Set(TDateTime moment);
    void SetRealMs(std::int64_t realMs) { ms_.store(realMs); }
    void Advance(std::int64_t milliseconds);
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
