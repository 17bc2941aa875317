// Crash reports and the configuration-error report; each ends the process with exit code 1.
#pragma once

#include "CrashSignals.h"

#include <exception>

class TDaemon;

// The rows of the crash table, named by the kind of error each reports; Unknown is any other.
namespace CrashRow {
constexpr int ControlC = 1;
constexpr int Abort = 2;
constexpr int OutOfMemory = 3;
constexpr int MathError = 4;
constexpr int InOutError = 5;
constexpr int ConvertError = 6;
constexpr int InvalidPointer = 7;
constexpr int AccessViolation = 8;
constexpr int Privilege = 9;
constexpr int StackOverflow = 10;
constexpr int PropReadOnly = 11;
constexpr int PropWriteOnly = 12;
constexpr int ExternalException = 13;
constexpr int Unknown = 14;
} // namespace CrashRow
constexpr int kCrashRows = CrashRow::Unknown;

// Reports an error out of the first configuration read; throws TProgramExit{1}.
[[noreturn]] void ReportConfigError(TDaemon& daemon);
// Reports any other error that reached the program body, by the row of its kind; throws
// TProgramExit{1} (a TProgramExit passed in is thrown on unchanged).
[[noreturn]] void ReportException(TDaemon& daemon, std::exception_ptr error);
// The crash table's row for the kind of error: std::bad_alloc counts as EOutOfMemory, a null
// or unknown kind is the last row.
int CrashRowOf(std::exception_ptr error);
// The report of one row: console, log, trap mail; throws TProgramExit{1}.
[[noreturn]] void ReportCrashRow(TDaemon& daemon, int row);
// The report of a fatal signal, from the signal handler: the row's lines on standard output and
// in the log, signal-safe calls only, no trap mail; ends the process with exit code 1.
[[noreturn]] void ReportFatalSignal(TFatalKind kind);
// Installs the break and fatal-signal handlers; the calling thread becomes the main thread.
void InstallSignalHandlers();
// Raises EControlC in the main thread once the break signal or SIGTERM arrived; elsewhere it
// does nothing. Also refreshes what the fatal-signal report needs (log path, UTC offset).
void CheckBreak(const TDaemon& daemon);
