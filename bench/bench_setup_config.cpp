// The setup's load and save of a 99-event configuration with a list file per event and a kill list.
#include "CountrySettings.h"
#include "uconfig.h"
#include "udef.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A working directory holding velkodar.cfg of 99 events, e1list.vkd .. e99list.vkd of ten start
// moments each and a kill file of 20 names, as a save of the setup writes them.
class TBenchDir {
public:
    TBenchDir()
        : path_(fs::temp_directory_path() / "vkdsetup-bench")
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
        TCountrySettings cs;
        cs.DateOrder = 1;
        cs.DateSeparator = '.';
        cs.Clock24 = true;
        cs.LeadingZero = true;
        SetCountry(cs);
        Setup.WorkDir = path_.string();
        Setup.CfgFileName = (path_ / "velkodar.cfg").string();
        InitColorList(Setup);
        Controls.EdShutdownKillListFile = (path_ / "kill").string();
        for (int i = 0; i < 20; ++i)
            AddKillName(Controls.LBKill, "program" + std::to_string(i) + ".exe");
        for (int n = 1; n <= MaxEvents; ++n) {
            auto e = std::make_unique<TEvent>();
            e->Name = "event number " + std::to_string(n);
            e->Program = "/usr/local/bin/job" + std::to_string(n);
            e->Parameters = "--run " + std::to_string(n);
            e->ETime = n / 100.0L;
            e->EDate = 739000.0L + n;
            e->RunEveryXHour = n % 5;
            for (int k = 0; k < 10; ++k)
                e->EDateTimeList.push_back("0" + std::to_string(k) + ".01.2027 1" + std::to_string(k) + ":00:00");
            Controls.CBEName.push_back(e->Name);
            Setup.EventTable[n] = std::move(e);
        }
        SaveConfig(Setup, Controls, [](const std::string&) {});
    }
    ~TBenchDir() { fs::remove_all(path_); }

    TSetup Setup;
    TMainControls Controls;

private:
    fs::path path_;
};

void BM_SetupLoadOf99Events(benchmark::State& state)
{
    TBenchDir dir;
    for (auto _ : state) {
        TMainControls controls;
        LoadConfig(dir.Setup, controls, [](const std::string&) {});
        benchmark::DoNotOptimize(controls.CBEName.size());
    }
}
BENCHMARK(BM_SetupLoadOf99Events)->Unit(benchmark::kMillisecond);

// A save of unchanged events: every side file is replaced all the same, with the bytes it holds.
void BM_SetupSaveOf99Events(benchmark::State& state)
{
    TBenchDir dir;
    for (auto _ : state)
        SaveConfig(dir.Setup, dir.Controls, [](const std::string&) {});
}
BENCHMARK(BM_SetupSaveOf99Events)->Unit(benchmark::kMillisecond);

// A save after one event's list changed: as every save, it replaces all 101 side files.
void BM_SetupSaveOf99EventsOneListChanged(benchmark::State& state)
{
    TBenchDir dir;
    int round = 0;
    for (auto _ : state) {
        dir.Setup.EventTable[50]->EDateTimeList.resize(10 + (++round % 2));
        SaveConfig(dir.Setup, dir.Controls, [](const std::string&) {});
    }
}
BENCHMARK(BM_SetupSaveOf99EventsOneListChanged)->Unit(benchmark::kMillisecond);

// Every list file and the kill file change: the same 101 files replaced, with new bytes.
void BM_SetupSaveOf99EventsAllFilesChanged(benchmark::State& state)
{
    TBenchDir dir;
    int round = 0;
    for (auto _ : state) {
        const std::size_t size = 10 + (++round % 2);
        for (int n = 1; n <= MaxEvents; ++n)
            dir.Setup.EventTable[n]->EDateTimeList.resize(size);
        dir.Controls.LBKill.resize(size);
        SaveConfig(dir.Setup, dir.Controls, [](const std::string&) {});
    }
}
BENCHMARK(BM_SetupSaveOf99EventsAllFilesChanged)->Unit(benchmark::kMillisecond);

} // namespace
