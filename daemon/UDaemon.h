// The daemon's state and its one owner: what the configuration sets, the paths, the loop and
// status texts, the event table, the log and the daemon's own threads.
#pragma once

#include "DateUtils.h"
#include "IniFiles.h"
#include "UEventTable.h"
#include "UKill.h"
#include "UThreads.h"
#include "UWaits.h"
#include "Ulog.h"

#include <cstdint>
#include <string>
#include <vector>

extern const char* const VersionText; // "2.0beta3"

// What a configuration read sets, with the values that stand before the first read.
struct TSettings {
    std::int32_t SignTime = 0;
    std::string CfgReadSem;
    std::string EndSem;
    std::string Editor = "tedit.exe";
    bool CheckConfig = false;
    std::int32_t TextColor = 7, InfoColor = 14, WarnColor = 12, BackColor = 1;
    bool LargeScreen = false, SmallScreen = false;
    bool EmailOnEnd = false, EmailOnTrap = false, EmailOnStart = false, EmailLog = false;
    std::string EmailTo, EmailFrom, EmailPrgParam, EmailPrg;
    std::string KillListFile;
    std::vector<std::string> KillList;
    bool Shutdown = false;
    std::string ShutdownProgram;
    TOS2Kill KillObj;
};

// The start directory and the files the daemon keeps.
struct TPaths {
    std::string WorkDir;
    std::string CfgPathName = "velkodar.cfg";
    std::string LogPathName;
    std::string PIDPathName;
    std::string MissPathName;
};

struct TCfgFileInfo {
    std::int64_t TimeStamp = 0; // last write, nanoseconds since the epoch
    std::int64_t Size = 0;
    bool Found = false;
};

// The start-up's facts, the main loop's state and what the status lines show.
struct TStatus {
    std::uint32_t ProcessId = 0;
    TDateTime StartTime = 0.0;
    std::int32_t SignHour = 0;
    TCfgFileInfo CfgFileInfo;
    int SavedLastMode = 25; // the console's line count found at start; the end sets it back
    char LastKey = ' '; // ' ' means no command
    bool DetailView = false;
    std::string LastEventName = "none";
    std::string LastEventTime = "<no time>";
    std::int32_t LastDelay = 0;
    bool LogMailSent = false;
    // Hour and minute of the current pass of the main loop.
    std::int32_t PassHour = 0, PassMinute = 0;

    // "HH:MM" of the current pass.
    std::string PassTimeText() const;
};

class TDaemon {
public:
    TDaemon() = default;
    // Waits for the start and mail threads, which reach the table and the log until they end.
    ~TDaemon();
    TDaemon(const TDaemon&) = delete;
    TDaemon& operator=(const TDaemon&) = delete;

    TSettings Settings;
    TPaths Paths;
    TStatus Status;
    TEventTable EventTable;
    TLog Log;
    TThreadRegistry Threads;
    // Reads the configuration file; tests give a reader of their own.
    const TIniReader* CfgReader = &TIniReader::Files();
    // Raises EControlC in the main thread once the break signal arrived; every wait calls it.
    // The program body installs the real check; until then a wait checks nothing.
    TBreakCheck CheckBreak = [] {};
};

// Thrown to end the process with an exit code; the program body catches it last.
struct TProgramExit {
    int Code;
};
[[noreturn]] void ExitProgram(int code);
