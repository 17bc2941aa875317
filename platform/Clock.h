// The one clock of the system: every read of now and every pause goes through it.
#pragma once

#include "DateUtils.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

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
};

// The system's clock in local time; pauses really wait.
class TSystemClock : public IClock {
public:
    TDateTime Now() override;
    std::int64_t RealNowMs() override;
    void Sleep(int milliseconds) override;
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

    void Set(TDateTime moment);
    void SetRealMs(std::int64_t realMs) { ms_.store(realMs); }
    void Advance(std::int64_t milliseconds);
    // Real time in milliseconds, as RealNowMs.
    std::int64_t NowMs() const { return ms_.load(); }
    // Called after every pause with the new time; lets a test act at a simulated moment.
    void OnSleep(std::function<void(TTestClock&)> hook);

private:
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
