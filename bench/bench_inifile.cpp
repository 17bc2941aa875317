// Reading a full configuration of 99 events the way the daemon reads it.
#include "Files.h"
#include "IniFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Selects which typed read ReadKey uses; the configuration text itself holds plain strings for all
// three.
enum class TKeyKind { Text, Integer, Boolean };

// Name and Value point to string literals, which live as long as the program, so the tables can be
// copied freely. Value is written as it stands, and Kind matters only when the key is read back.
struct TKey {
    const char* Name;
    TKeyKind Kind;
    const char* Value;
};

struct TSectionKeys {
    const char* Name;
    std::vector<TKey> Keys;
};

using K = TKeyKind;

// The 27 keys outside the events. ConfigText writes them and ReadLikeTheDaemon reads them from
// this same table, so a key added here enters both sides at once.
const std::vector<TSectionKeys> kGlobalSections = {
    { "program",
        { { "signtime", K::Integer, "2" }, { "CfgReadSem", K::Text, "reread.sem" }, { "EndSem", K::Text, "stop.sem" },
            { "LogPath", K::Text, "/var/log/vkd" }, { "PIDPath", K::Text, "" }, { "MissPath", K::Text, "" },
            { "editor", K::Text, "tedit.exe" }, { "CheckConfig", K::Boolean, "True" } } },
    { "screen",
        { { "TextColor", K::Integer, "7" }, { "InfoColor", K::Integer, "14" }, { "WarnColor", K::Integer, "12" },
            { "BackColor", K::Integer, "1" }, { "LargeScreen", K::Boolean, "True" },
            { "SmallScreen", K::Boolean, "False" } } },
    { "internet",
        { { "EmailOnEnd", K::Boolean, "False" }, { "EmailOnTrap", K::Boolean, "True" },
            { "EmailOnStart", K::Boolean, "False" }, { "EmailLog", K::Boolean, "False" },
            { "EmailTo", K::Text, "ops@example.org" }, { "EmailFrom", K::Text, "" },
            { "EmailPrgParam", K::Text, "-h -f$FILE" }, { "EmailPrg", K::Text, "sendomat.exe" } } },
    { "shutdown",
        { { "ShutdownKillListFile", K::Text, "kill" }, { "Shutdown", K::Boolean, "False" },
            { "KillProgram", K::Text, "kill.exe" }, { "KillParameter", K::Text, "" },
            { "ShutdownProgram", K::Text, "shutdown.exe" } } },
};

// The 32 keys of one event, the same for each event. One more entry here adds 99 lines to the text
// and 99 lookups to a round.
const std::vector<TKey> kEventKeys = {
    { "Name", K::Text, "Backup job" },
    { "Program", K::Text, "/usr/bin/backup" },
    { "Parameters", K::Text, "--all --quiet" },
    { "Type", K::Text, "t" },
    { "RunEveryXMin", K::Integer, "0" },
    { "RunEveryXHour", K::Integer, "3" },
    { "RunEveryXDay", K::Integer, "0" },
    { "RunEveryXMon", K::Integer, "0" },
    { "SemPath", K::Text, "" },
    { "DelSemAfterStart", K::Boolean, "False" },
    { "DenyPath", K::Text, "" },
    { "DoNotRunFrom", K::Text, "00:00:00" },
    { "DoNotRunUntil", K::Text, "00:00:00" },
    { "SemDelay", K::Integer, "0" },
    { "Time", K::Text, "10:30:00" },
    { "RunSemOnly", K::Boolean, "False" },
    { "Date", K::Text, "12/27/2024" },
    { "RunDaily", K::Boolean, "True" },
    { "Su", K::Boolean, "False" },
    { "Mo", K::Boolean, "True" },
    { "Tu", K::Boolean, "True" },
    { "We", K::Boolean, "True" },
    { "Th", K::Boolean, "True" },
    { "Fr", K::Boolean, "True" },
    { "Sa", K::Boolean, "False" },
    { "Log", K::Boolean, "True" },
    { "Min", K::Boolean, "False" },
    { "Unmissable", K::Boolean, "True" },
    { "RunAtStartup", K::Boolean, "False" },
    { "RunatEnd", K::Boolean, "False" },
    { "RunAtMonUltimo", K::Boolean, "False" },
    { "Related", K::Boolean, "False" },
};

// Goes into the text as NoOfEvents; the reading side takes its loop limit from there and not from
// this constant.
constexpr int kEvents = 99;

// Writer and reader both take the section name from here, so the two cannot drift apart.
std::string EventSection(int n)
{
    return "Event " + std::to_string(n);
}

// The configuration as the setup program writes it.
std::string ConfigText()
{
    // Starts from an empty store, so the result holds nothing but the keys written below.
    auto ini = TAsciiIniFile::FromText("");
    for (const auto& section : kGlobalSections)
        for (const auto& key : section.Keys)
            ini.WriteString(section.Name, key.Name, key.Value);
    ini.WriteInteger("Events", "NoOfEvents", kEvents);
    for (int n = 1; n <= kEvents; ++n)
        for (const auto& key : kEventKeys)
            ini.WriteString(EventSection(n), key.Name, key.Value);
    return ini.Serialize();
}

// Reduces any value to a number that can be summed: an integer counts as itself, a boolean as 1 or
// 0 and a text as its length, so "tedit.exe" adds 9.
std::int64_t ReadKey(const TAsciiIniFile& ini, const std::string& section, const TKey& key)
{
    switch (key.Kind) {
    case K::Integer: return ini.ReadInteger(section, key.Name, 0);
    case K::Boolean: return ini.ReadBool(section, key.Name, false) ? 1 : 0;
    // Leaves the switch for the text read below, which also gives the function a return value on
    // the path after the switch.
    case K::Text: break;
    }
    return static_cast<std::int64_t>(ini.ReadString(section, key.Name, "").size());
}

// Answers every key the daemon reads; the sum keeps the reads from being optimised away.
std::int64_t ReadLikeTheDaemon(const TAsciiIniFile& ini)
{
    std::int64_t sum = 0;
    for (const auto& section : kGlobalSections)
        for (const auto& key : section.Keys)
            sum += ReadKey(ini, section.Name, key);
    // A missing count gives 0 and skips the event loop, which would leave only the 27 global reads
    // in the measurement.
    const int events = ini.ReadInteger("Events", "NoOfEvents", 0);
    for (int n = 1; n <= events; ++n) {
        // Built once per event, as ReadEvent does, so string building does not weigh on each of
        // the 32 lookups.
        const std::string section = EventSection(n);
        for (const auto& key : kEventKeys)
            sum += ReadKey(ini, section, key);
    }
    return sum;
}

// Measures opening, parsing and 3196 lookups together: 27 global keys, the event count and 99
// times 32 event keys.
void BM_IniDaemonReadOf99Events(benchmark::State& state)
{
    const std::string text = ConfigText();
    // The process id in the name keeps two runs at the same time from writing or deleting each
    // other's file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vkd_bench_" + std::to_string(GetProcessId()) + ".cfg")).string();
    WriteFileAtomic(path, text);
    for (auto _ : state) {
        // Constructed inside the loop, so that each round pays for reading and parsing the file
        // again.
        TAsciiIniFile ini(path, TIniVariant::Daemon);
        benchmark::DoNotOptimize(ReadLikeTheDaemon(ini));
    }
    DeleteFileCode(path);
    // Counted from the text in memory, so it still works after the file is deleted.
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_IniDaemonReadOf99Events)->Unit(benchmark::kMicrosecond);

// Parses the same text without file access or key lookups, so the gap to the benchmark above shows
// what those two cost.
void BM_IniParseOf99EventsText(benchmark::State& state)
{
    const std::string text = ConfigText();
    for (auto _ : state)
        benchmark::DoNotOptimize(TAsciiIniFile::FromText(text, TIniVariant::Daemon));
}
BENCHMARK(BM_IniParseOf99EventsText)->Unit(benchmark::kMicrosecond);

} // namespace
