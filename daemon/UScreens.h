// The daemon's console screens.
#pragma once

#include "UWaits.h"

struct TSettings;
struct TPaths;
struct TStatus;
class TLog;
namespace velkodar {
class TEventTable;
}
using velkodar::TEventTable;

// The three header lines: version, key line, event count, greeting and the logging state.
void WriteHeader(const TSettings& settings, const TEventTable& table, const TLog& log);
void WriteGreeting(int column, int line);
// The status lines under the header: last event scheduled and the list of next starts.
void WriteStatus(const TSettings& settings, const TStatus& status, const TEventTable& table);
// Asks for an event number and shows that event with all its fields.
void ShowOneEvent(const TEventTable& table, const TBreakCheck& checkBreak);
void ShowKeyHelp(const TBreakCheck& checkBreak);
void ShowInternals(const TSettings& settings, const TPaths& paths, const TStatus& status, const TLog& log,
    const TBreakCheck& checkBreak);
// Writes the usage text and ends the process with exit code 0.
[[noreturn]] void ShowUsage();
