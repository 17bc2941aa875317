// The daemon's whole configuration read of 99 events, with its checks and first next starts.
#include "Console.h"
#include "CountrySettings.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UVelkoBase.h"
#include "Uerror.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The remainders of n vary the events, so that one read meets semaphores, deny windows, daily runs
// and month-end runs in different mixes.
std::string EventSection(int n)
{
    const std::string crlf = "\r\n";
    std::string s = "[Event " + std::to_string(n) + "]" + crlf + crlf;
    auto key = [&](const std::string& k, const std::string& v) { s += k + "=" + v + crlf; };
    key("Name", "event number " + std::to_string(n));
    key("Program", "/usr/bin/true");
    key("Parameters", "--n " + std::to_string(n));
    key("Type", n % 7 == 0 ? "t" : "f");
    // Exactly one of the four intervals is non-zero for any n, so NormaliseIntervals has nothing
    // to clear: event 4 gets 15 minutes, 5 gets 3 hours, 6 gets 2 days and 7 gets 1 month.
    key("RunEveryXMin", n % 4 == 0 ? "15" : "0");
    key("RunEveryXHour", n % 4 == 1 ? "3" : "0");
    key("RunEveryXDay", n % 4 == 2 ? "2" : "0");
    key("RunEveryXMon", n % 4 == 3 ? "1" : "0");
    key("SemPath", n % 5 == 0 ? "/tmp/no-such-dir/sem" + std::to_string(n) : "");
    key("DelSemAfterStart", "False");
    key("DenyPath", "");
    // Events 6, 12 and so on get a window that crosses midnight; for the rest both ends are
    // midnight.
    key("DoNotRunFrom", n % 6 == 0 ? "10:00:00 pm" : "12:00:00 am");
    key("DoNotRunUntil", n % 6 == 0 ? "6:00:00 am" : "12:00:00 am");
    key("SemDelay", "0");
    key("Time", "10:30:00 am");
    key("RunSemOnly", "False");
    key("Date", "01/15/2001");
    // With True, ReadEvent still parses the date above but then replaces it with today's.
    key("RunDaily", n % 9 == 0 ? "True" : "False");
    for (const char* d : { "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa" })
        key(d, "True");
    key("Log", "True");
    key("Min", "False");
    key("Unmissable", "False");
    key("RunAtStartup", "False");
    key("RunatEnd", "False");
    key("RunAtMonUltimo", n % 8 == 0 ? "True" : "False");
    key("Related", "False");
    return s + crlf;
}

void BM_CfgReadOf99Events(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "vkd-bench-config";
    std::filesystem::create_directories(dir);
    std::string text = "[program]\r\n\r\nsigntime=1\r\nEndSem=end.sem\r\n\r\n[Events]\r\n\r\nNoOfEvents=99\r\n\r\n";
    for (int n = 1; n <= 99; ++n)
        text += EventSection(n);
    std::ofstream(dir / "velkodar.cfg", std::ios::binary) << text;

    Con().UseMemoryBackend();
    SetCountry(TCountrySettings {});
    TDaemon daemon;
    daemon.Paths.WorkDir = dir.string();
    daemon.Paths.CfgPathName = (dir / "velkodar.cfg").string();
    for (auto _ : state) {
        LoadConfig(ConfigTargetOf(daemon));
        benchmark::DoNotOptimize(daemon.EventTable.Count());
    }
    state.counters["events"] = daemon.EventTable.Count();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CfgReadOf99Events)->Unit(benchmark::kMicrosecond);

} // namespace
