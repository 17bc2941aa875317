/*
 * Derives simulated time from the steady clock: the real time since construction times the factor
 * gives the monotonic reading, and the wall clock adds the start moment and, once due, the move.
 * Waits go the other way, dividing simulated milliseconds by the factor before they block.
 * InstallClockFromEnvironment builds such a clock from the variable and hands it to SetClock.
 */
#include "ScaledClock.h"

#include "Errors.h"
#include "Files.h"
#include "LocalTime.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

TScaledClock::TScaledClock(std::int64_t startRealMs, int factor, TWallMove move)
    : startRealMs_(startRealMs)
    , factor_(factor)
    , move_(move)
    , origin_(std::chrono::steady_clock::now())
{
}

std::int64_t TScaledClock::MonotonicMs()
{
    const auto elapsed = std::chrono::steady_clock::now() - origin_;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    // Multiplying the microseconds before the division keeps fractions of a real millisecond: 500
    // us at factor 60 give 30 ms, not 0.
    return us * factor_ / 1000;
}

std::int64_t TScaledClock::RealNowMs()
{
    const std::int64_t elapsed = MonotonicMs();
    const bool moved = move_.AfterMs >= 0 && elapsed >= move_.AfterMs;
    return startRealMs_ + elapsed + (moved ? move_.ByMs : 0);
}

bool TScaledClock::Moved()
{
    // The exchange comes last, so polls before the move is due leave the flag alone, and just one
    // later call gets true.
    return move_.AfterMs >= 0 && MonotonicMs() >= move_.AfterMs && !moveTaken_.exchange(true);
}

TWaitSource TScaledClock::WallMoved()
{
    // The callback holds this, so the clock must outlive the source.
    return { -1, [this] { return Moved(); } };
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
    const std::int64_t end = MonotonicMs() + std::max(0, milliseconds);
    for (;;) {
        const std::int64_t now = MonotonicMs();
        std::int64_t left = end - now;
        const std::int64_t toMove = move_.AfterMs - now;
        // A pending move inside the wait cuts it short there; once the move is past, toMove is not
        // positive and the rest runs through.
        const bool moveFirst = move_.AfterMs >= 0 && toMove > 0 && toMove < left;
        if (moveFirst)
            left = toMove;
        // At least a millisecond of real waiting for any simulated wait, so that no wait spins.
        const int real = left <= 0 ? 0 : static_cast<int>(std::max<std::int64_t>(1, left / factor_));
        const int ready = system_.Wait(real, sources);
        if (ready >= 0 || !moveFirst)
            return ready;
        // At the move: a source that looks at it may be ready now.
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i].Fd < 0 && sources[i].Ready && sources[i].Ready())
                return static_cast<int>(i);
    }
}

bool InstallClockFromEnvironment()
{
    const auto value = GetEnv("VKD_TEST_CLOCK");
    if (!value)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, factor = 0, after = 0, by = 0, used = 0, moveUsed = 0;
    TDateTime date = 0.0, time = 0.0;
    const char* text = value->c_str();
    const bool clockRead = std::sscanf(text, "%d-%d-%d %d:%d:%d*%d%n", &y, &mo, &d, &h, &mi, &s, &factor, &used) == 7;
    const char* rest = text + (clockRead ? used : 0);
    const bool hasMove = clockRead && *rest == '@';
    // %n does not count in the result, hence 2. The second %d takes its sign with it, so
    // "@60-3600" gives after 60 and by -3600.
    const bool moveRead = hasMove && std::sscanf(rest, "@%d%d%n", &after, &by, &moveUsed) == 2 && rest[moveUsed] == 0;
    if (!clockRead || (hasMove ? !moveRead : *rest != 0) || factor < 1 || factor > 10000 || after < 0 ||
        !TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, 0, time))
        throw EConvertError("VKD_TEST_CLOCK is not \"YYYY-MM-DD HH:MM:SS*factor\": " + *value);
    const TWallMove move = hasMove ? TWallMove { after * 1000LL, by * 1000LL } : TWallMove {};
    // SetClock gets a bare pointer, so this static owner keeps the clock alive after the return.
    static std::unique_ptr<TScaledClock> clock;
    clock = std::make_unique<TScaledClock>(DateTimeToMs(date + time), factor, move);
    SetClock(clock.get());
    return true;
}
