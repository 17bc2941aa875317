/*
 * Defines settings, start-up data and loop state once for the whole process, with the values that
 * hold until something is written to them. ResetSettings puts the configured part back,
 * PassTimeText formats the stored pass time, and ExitProgram leaves by an exception instead of
 * returning.
 */
#include "UGlobals.h"

#include "UUtils.h"

const char* const VersionText = "2.0beta3";

std::string WorkDir;
std::string CfgPathName = "velkodar.cfg";
std::string LogPathName;
std::string PIDPathName;
std::string MissPathName;
std::int32_t DebugLevel = 0;
std::uint32_t ProcessId = 0;
TDateTime StartTime = 0.0;
std::int32_t SignHour = 0;
TCfgFileInfo CfgFileInfo;

int SavedLastMode = 25;

char LastKey = ' ';
std::atomic<bool> LoggingEnabled { false };
bool DetailView = false;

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

std::string LastEventName = "none";
std::string LastEventTime = "<no time>";
std::int32_t LastDelay = 0;
bool LogMailSent = false;
std::int32_t PassHour = 0, PassMinute = 0;

// Repeats the initial values given above, so a changed default must be changed in both places.
// Paths, SignHour, the pass time and the last event's data are left as they are.
void ResetSettings()
{
    SignTime = 0;
    CfgReadSem.clear();
    EndSem.clear();
    CheckConfig = false;
    Editor = "tedit.exe";
    EmailOnEnd = EmailOnTrap = EmailOnStart = EmailLog = false;
    EmailTo.clear();
    EmailFrom.clear();
    EmailPrgParam.clear();
    EmailPrg.clear();
    LargeScreen = SmallScreen = false;
    LogMailSent = false;
    TextColor = 7;
    InfoColor = 14;
    WarnColor = 12;
    BackColor = 1;
    KillListFile.clear();
    KillList.clear();
    Shutdown = false;
    ShutdownProgram.clear();
    LoggingEnabled = false;
    DetailView = false;
    LastKey = ' ';
}

std::string PassTimeText()
{
    return TwoDigits(PassHour) + ":" + TwoDigits(PassMinute);
}

// Throwing unwinds the stack, so destructors on the way still run. A catch (...) between here and
// the program body would swallow the exit.
void ExitProgram(int code)
{
    throw TProgramExit { code };
}
