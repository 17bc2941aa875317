#include "LocalTime.h"

#include <array>
#include <atomic>
#include <ctime>
#include <initializer_list>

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

// Bumped by ReadZoneAgain: every thread's cache is emptied before its next conversion. It starts
// above the zero of a new cache, so each cache is filled from the zone at its first use.
std::atomic<unsigned> zoneGeneration { 1 };

// Offsets kept per slot of 1024 seconds of real time: a slot that begins and ends with the same
// offset has it all through, as no zone changes its offset twice within 17 minutes. Each thread keeps
// its own, so a conversion takes no lock; it is plain data, made without a constructor call.
class TOffsetCache {
public:
    std::int64_t OffsetAt(std::int64_t unixSecs)
    {
        const unsigned generation = zoneGeneration.load(std::memory_order_acquire);
        if (generation != generation_) {
            generation_ = generation;
            slots_.fill(TSlot { INT64_MIN, 0, false });
        }
        const std::int64_t index = unixSecs >> kSlotShift; // rounds down, also before 1970
        TSlot& slot = slots_[static_cast<std::size_t>(index & (kSlots - 1))];
        if (slot.index != index) [[unlikely]] {
            const std::int64_t begin = index << kSlotShift;
            const std::int64_t first = LookUpOffset(begin);
            slot = { index, first, LookUpOffset(begin + (std::int64_t { 1 } << kSlotShift) - 1) == first };
        }
        return slot.uniform ? slot.offset : LookUpOffset(unixSecs);
    }

private:
    static constexpr int kSlotShift = 10;
    static constexpr std::size_t kSlots = 256;
    struct TSlot {
        std::int64_t index;
        std::int64_t offset;
        bool uniform;
    };
    unsigned generation_;
    std::array<TSlot, kSlots> slots_;
};

std::int64_t OffsetAt(std::int64_t unixSecs)
{
    thread_local TOffsetCache cache;
    return cache.OffsetAt(unixSecs);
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
        if ((o.count > 0 && t == o.first) || OffsetAt(t) != offset)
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

void ReadZoneAgain()
{
    tzset();
    zoneGeneration.fetch_add(1, std::memory_order_acq_rel);
}
