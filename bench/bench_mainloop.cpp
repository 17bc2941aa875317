// One pass of the main loop over a full table, without its idle wait.
#include "Clock.h"
#include "Console.h"
#include "UDaemon.h"
#include "UEventTable.h"
#include "UMainLoop.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 99 events with next starts spread over the coming hours; their start and deny semaphore
// files do not exist, so no event is due.
void FillTable(TEventTable& events, TDateTime now)
{
    std::array<std::unique_ptr<TEvent>, MaxEvents + 1> table;
    for (int n = 1; n <= MaxEvents; ++n) {
        auto e = std::make_unique<TEvent>();
        e->Name = "event " + std::to_string(n);
        e->EDateTime = now + ((n * 37) % MaxEvents + 1) / kMinutesPerDay;
        e->SemPath = "/tmp/vkd-bench-none/start" + std::to_string(n) + ".sem";
        e->DenyPath = "/tmp/vkd-bench-none/deny" + std::to_string(n) + ".sem";
        table[n] = std::move(e);
    }
    events.Replace(std::move(table), MaxEvents);
}

void BM_PassOver99Events(benchmark::State& state)
{
    TTestClock clock(EncodeDate(2024, 3, 20) + EncodeTime(10, 0, 0));
    SetClock(&clock);
    Con().UseMemoryBackend();
    Con().SetMode(25);
    TDaemon daemon;
    daemon.Settings.CheckConfig = true;
    daemon.Paths.CfgPathName = "/tmp/vkd-bench-none/velkodar.cfg";
    daemon.Settings.EndSem = "/tmp/vkd-bench-none/end.sem";
    daemon.Settings.CfgReadSem = "/tmp/vkd-bench-none/reread.sem";
    FillTable(daemon.EventTable, clock.Now());
    TLoopState loop;
    loop.PreviousPassMs = clock.RealNowMs();
    for (auto _ : state) {
        RunPass(daemon, loop);
        // Sorting leaves the table in order; shuffle it back so that each pass sorts.
        daemon.EventTable.Rotate();
    }
    SetClock(nullptr);
}
BENCHMARK(BM_PassOver99Events)->Unit(benchmark::kMicrosecond);

} // namespace
