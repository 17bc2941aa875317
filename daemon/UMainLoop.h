// The main loop and the event table's order.
#pragma once

#include "FileWatch.h"
#include "UMail.h"

#include <cstdint>
#include <string>
#include <vector>

class TDaemon;
struct TSettings;
struct TPaths;
namespace velkodar {
class TEventTable;
}
using velkodar::TEventTable;

// Starts the daily log mail without waiting for it.
using TLogMailStarter = void (*)(const TMailer& mailer);

// What lives only while the loop runs.
struct TLoopState {
    bool SignMark = false; // the sign-of-life line of the current hour is written
    std::int64_t PreviousPassMs = 0; // real (UTC) time of the previous pass, RealNowMs()
    bool ConsoleLostLogged = false; // the log tells once that the console can no longer be written
    bool WatchExhaustedLogged = false; // log and console tell once that no notifications can be had
    TFileWatch Watch; // the semaphore and configuration files whose change ends the idle wait
    TLogMailStarter StartLogMail = SendLogfile; // tests may count the starts instead
};

// Begins the schedule, then runs passes until LastKey is a lower-case q.
void Schedule(TDaemon& daemon, TLoopState& state);
// Before the first pass: next sign-of-life hour, status texts, first sort and status.
void BeginSchedule(TDaemon& daemon, TLoopState& state);
// One pass without its idle wait: a console that can no longer be written noted in the log once,
// notifications that cannot be had noted in the log and on the console once, clock, sort, end and reread semaphores,
// sign of life, log mail, due events, clock jump.
void RunPass(TDaemon& daemon, TLoopState& state);

// Sorts the event table for this moment (TEventTable::Sort).
void SortEvents(TEventTable& table);
// The "still active" log line; moves SignHour on by SignTime.
void SignOfLife(TDaemon& daemon);
// Compares the configuration file's stat with CfgFileInfo and keeps the new one; true on a
// change. A missing file counts as unchanged.
bool ConfigChanged(TDaemon& daemon);
// Ends the daemon with the exit code of the end semaphore file's first line (0 when it is
// not an integer or cannot be read); the file is deleted first.
[[noreturn]] void EndBySemaphore(TDaemon& daemon);
// The idle part of a pass: date, time and activity mark, then a wait of six seconds that ends
// early at the next minute's start, at a key, at a setting of the wall clock or (Watch) when a
// watched file appears, changes or goes; then the key command. Without an interactive console
// there are no marks and no keys, and while Watch watches every directory the wait lasts to the
// next minute's start. Returns the milliseconds the wait lasted beyond six seconds.
std::int64_t ShowActivity(TDaemon& daemon, TFileWatch* watch = nullptr);
// The names whose change brings the next pass forward: the end and reread semaphores, the
// events' start semaphores and, with CheckConfig, the configuration file.
std::vector<std::string> WatchedPaths(const TSettings& settings, const TPaths& paths, const TEventTable& table);
