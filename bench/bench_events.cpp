// Next start of a one-minute repeat whose start date lies a century back: counted, as the daemon
// does it, and stepped one interval at a time, for comparison.
#include "Clock.h"
#include "DateUtils.h"
#include "UVelkoBase.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

const TDateTime kNow = EncodeDate(2024, 3, 20) + EncodeTime(10, 0, 2);
const TDateTime kStart = EncodeDate(1924, 3, 20) + EncodeTime(10, 0, 0);

void BM_UpdateNextStart_MinuteRepeatCenturyBack(benchmark::State& state)
{
    TTestClock clock(kNow);
    SetClock(&clock);
    TEvent event;
    event.RunDaily = false;
    event.RunEveryXMin = 1;
    event.EDate = DateOf(kStart);
    event.ETime = TimeOf(kStart);
    for (auto _ : state) {
        event.EDateTime = kStart;
        event.UpdateNextStart();
        const TDateTime& next = event.EDateTime;
        benchmark::DoNotOptimize(next);
    }
    SetClock(nullptr);
    if (DateTimeToMs(event.EDateTime) != DateTimeToMs(EncodeDate(2024, 3, 20) + EncodeTime(10, 1, 0)))
        state.SkipWithError("wrong next start");
}
BENCHMARK(BM_UpdateNextStart_MinuteRepeatCenturyBack);

// The plain stepping of the tests: one interval at a time in exact milliseconds.
std::int64_t SteppedRepeat(std::int64_t e, std::int64_t f, std::int64_t step)
{
    while (e < f) {
        e += step;
        benchmark::DoNotOptimize(e); // keeps the loop a loop
    }
    return e;
}

void BM_SteppingOracle_MinuteRepeatCenturyBack(benchmark::State& state)
{
    const std::int64_t f = DateTimeToMs(kNow);
    std::int64_t result = 0;
    for (auto _ : state) {
        result = SteppedRepeat(DateTimeToMs(kStart), f, 60000);
        benchmark::DoNotOptimize(result);
    }
    if (result != DateTimeToMs(EncodeDate(2024, 3, 20) + EncodeTime(10, 1, 0)))
        state.SkipWithError("wrong next start");
}
BENCHMARK(BM_SteppingOracle_MinuteRepeatCenturyBack)->Unit(benchmark::kMillisecond);

} // namespace
