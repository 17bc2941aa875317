// The daemon's settings and shared state: the globals of the program body, one owner.
#pragma once

#include "DateUtils.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLogfile;
class TStdErr;
class TOS2Kill;

extern const char* const VersionText; // "2.0beta3"

// Start-up state.
extern std::string WorkDir;
extern std::string CfgPathName;
extern std::string LogPathName;
extern std::string PIDPathName;
extern std::string MissPathName;
extern std::int32_t DebugLevel;
extern std::uint32_t ProcessId;
extern TDateTime StartTime;
extern std::int32_t SignHour;

struct TCfgFileInfo {
    std::int64_t TimeStamp = 0; // last write, nanoseconds since the epoch
    std::int64_t Size = 0;
    bool Found = false;
};
extern TCfgFileInfo CfgFileInfo;

// The console's line count found at start; the end sets it back.
extern int SavedLastMode;

extern char LastKey; // ' ' means no command
extern std::atomic<bool> LoggingEnabled; // read by start and mail threads
extern bool DetailView;

// Settings of the configuration file.
extern std::int32_t SignTime;
extern std::string CfgReadSem;
extern std::string EndSem;
extern std::string Editor;
extern bool CheckConfig;
extern std::int32_t TextColor, InfoColor, WarnColor, BackColor;
extern bool LargeScreen, SmallScreen;
extern bool EmailOnEnd, EmailOnTrap, EmailOnStart, EmailLog;
extern std::string EmailTo, EmailFrom, EmailPrgParam, EmailPrg;
extern std::string KillListFile;
extern std::vector<std::string> KillList;
extern bool Shutdown;
extern std::string ShutdownProgram;

// Main loop state.
extern std::string LastEventName;
extern std::string LastEventTime;
extern std::int32_t LastDelay;
extern bool LogMailSent;
// Hour and minute of the current pass of the main loop.
extern std::int32_t PassHour, PassMinute;
// "HH:MM" of the current pass.
std::string PassTimeText();

// The global objects, created at start-up and freed by the program end; each is defined in the
// unit of its class.
extern std::unique_ptr<TStdErr> StdErr;
extern std::unique_ptr<TLogfile> LogFile;
extern std::unique_ptr<TOS2Kill> KillObj;

// Thrown to end the process with an exit code; the program body catches it last.
struct TProgramExit {
    int Code;
};
[[noreturn]] void ExitProgram(int code);

// Settings as they stand before the first configuration read, console colours included.
void ResetSettings();
