#include "LocalTime.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <string>

namespace {

constexpr std::int64_t kUnixEpochMs = 25569LL * 86400000LL; // 1 January 1970 as a day number
constexpr std::int64_t kSecsPerDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// UTC offset in seconds in force at a real moment in seconds since the Unix epoch.
std::int64_t LookUpOffset(std::int64_t unixSecs)
{
    const std::time_t t = static_cast<std::time_t>(unixSecs);
    std::tm local {};
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

// Offsets kept per quarter hour of real time: a quarter hour that begins and ends with the same
// offset has it all through, as no zone changes its offset twice within one. The cache is
// emptied when TZ changes (tests set it), and TZ is then read again.
class TOffsetCache {
public:
    // Locks the cache for one conversion.
    std::unique_lock<std::mutex> Lock()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const char* tz = std::getenv("TZ");
        if (!read_ || (tz != nullptr) != tzSet_ || (tz && tz_ != tz)) {
            tzSet_ = tz != nullptr;
            tz_ = tz ? tz : "";
            read_ = true;
            tzset();
            slots_.fill(TSlot {});
        }
        return lock;
    }
    // The caller holds the lock.
    std::int64_t OffsetAt(std::int64_t unixSecs)
    {
        const std::int64_t index = FloorDiv(unixSecs, kSlotSecs);
        TSlot& slot = slots_[static_cast<std::size_t>(index & (kSlots - 1))];
        if (slot.index != index) {
            const std::int64_t first = LookUpOffset(index * kSlotSecs);
            slot = { index, first, LookUpOffset(index * kSlotSecs + kSlotSecs - 1) == first };
        }
        return slot.uniform ? slot.offset : LookUpOffset(unixSecs);
    }

private:
    static constexpr std::int64_t kSlotSecs = 900;
    static constexpr std::size_t kSlots = 256;
    struct TSlot {
        std::int64_t index = INT64_MIN;
        std::int64_t offset = 0;
        bool uniform = false;
    };
    std::mutex mutex_;
    bool read_ = false;
    bool tzSet_ = false;
    std::string tz_;
    std::array<TSlot, kSlots> slots_ {};
};

// Made on first use: clocks of other units' static objects convert times at their start.
TOffsetCache& Offsets()
{
    static TOffsetCache cache;
    return cache;
}

std::int64_t OffsetAt(std::int64_t unixSecs)
{
    return Offsets().OffsetAt(unixSecs);
}

struct TOccurrences {
    int count = 0; // 0: the time lies in a gap
    std::int64_t first = 0, last = 0; // seconds since the Unix epoch
};

// The real seconds whose local time is localSecs. Offsets a day before and after are the only
// candidates: no zone changes its offset twice within a day.
TOccurrences Occurrences(std::int64_t localSecs)
{
    const std::int64_t before = OffsetAt(localSecs - kSecsPerDay);
    const std::int64_t after = OffsetAt(localSecs + kSecsPerDay);
    TOccurrences o;
    for (const std::int64_t offset : { before, after }) {
        const std::int64_t t = localSecs - offset;
        if (OffsetAt(t) != offset || (o.count > 0 && t == o.first))
            continue;
        if (o.count == 0 || t < o.first)
            o.first = t;
        if (o.count == 0 || t > o.last)
            o.last = t;
        ++o.count;
    }
    return o;
}

// The moment of the change that a local time in a gap falls into: the first second with the
// later offset. The gap lies between the two candidates.
std::int64_t EndOfGap(std::int64_t localSecs)
{
    const std::int64_t before = OffsetAt(localSecs - kSecsPerDay);
    const std::int64_t after = OffsetAt(localSecs + kSecsPerDay);
    std::int64_t lo = localSecs - after; // still the earlier offset
    std::int64_t hi = localSecs - before; // already the later one
    if (lo > hi)
        return localSecs - before;
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (OffsetAt(mid) == after)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

std::int64_t RealOfLocal(std::int64_t localMs, bool last)
{
    const auto lock = Offsets().Lock();
    const std::int64_t local = localMs - kUnixEpochMs;
    const std::int64_t secs = FloorDiv(local, 1000);
    const std::int64_t rest = local - secs * 1000;
    const TOccurrences o = Occurrences(secs);
    if (o.count == 0)
        return EndOfGap(secs) * 1000 + kUnixEpochMs;
    return (last ? o.last : o.first) * 1000 + rest + kUnixEpochMs;
}

} // namespace

std::int64_t LocalMsOfReal(std::int64_t realMs)
{
    const auto lock = Offsets().Lock();
    const std::int64_t secs = FloorDiv(realMs - kUnixEpochMs, 1000);
    return realMs + OffsetAt(secs) * 1000;
}

std::int64_t RealMsOfLocal(std::int64_t localMs)
{
    return RealOfLocal(localMs, false);
}

std::int64_t LastRealMsOfLocal(std::int64_t localMs)
{
    return RealOfLocal(localMs, true);
}
