// The daemon's orderly end: end events, files, farewell, kill list and shutdown, exit.
#pragma once

#include "Ulog.h"

#include <string>

class TDaemon;
namespace velkodar {
class TEvent;
}
using velkodar::TEvent;

// How a line goes to the log: TLog::Line or TLog::Always.
using TLogWrite = void (TLog::*)(char, const std::string&);

// Starts every event whose mark is set, in table order: the line "starting event <name> <when>."
// through log, "starting event <name>." on the console, the start, then a pause of 500 ms.
void StartMarkedEvents(TDaemon& daemon, bool TEvent::*mark, const std::string& when, TLogWrite log);
// Runs the end steps and ends the process with the code; never returns.
[[noreturn]] void EndProgram(TDaemon& daemon, int code);
void ShutdownOS2(TDaemon& daemon);
