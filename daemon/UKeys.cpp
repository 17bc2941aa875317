#include "UKeys.h"

#include "AsciiCase.h"
#include "Clock.h"
#include "Console.h"
#include "CrashSignals.h"
#include "Paths.h"
#include "Sessions.h"
#include "ShellWords.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UPrompts.h"
#include "UScreens.h"
#include "UStart.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <charconv>
#include <string>

namespace {

constexpr int kEditorErrorSeconds = 30;
constexpr int kNoticeSeconds = 10;

// Runs the command; false for an unknown key.
bool RunCommand(TDaemon& daemon, char command)
{
    switch (command) {
    case 'C': EditConfig(daemon); return true;
    case 'M': daemon.Status.DetailView = !daemon.Status.DetailView; return true;
    case 'H': ShowKeyHelp(daemon.CheckBreak); return true;
    case 'L': daemon.Log.LoggingEnabled = !daemon.Log.LoggingEnabled; return true;
    case 'W': ShowInternals(daemon.Settings, daemon.Paths, daemon.Status, daemon.Log, daemon.CheckBreak); return true;
    case 'S': ScheduleStartEventNow(daemon); return true;
    case 'E': ShowOneEvent(daemon.EventTable, daemon.CheckBreak); return true;
    case 'R': ReadConfigAgain(daemon); return true;
    case 'P': InvertPauseStatus(daemon); return true;
    default: return false;
    }
}

void WriteHeaderAndStatus(const TDaemon& daemon)
{
    WriteHeader(daemon.Settings, daemon.EventTable, daemon.Log);
    WriteStatus(daemon.Settings, daemon.Status, daemon.EventTable);
}

// True when the editor ran and ended with exit code 0.
bool RunEditor(TDaemon& daemon)
{
    // The console is given up before the editor starts and taken back before CheckBreak, so
    // whatever a pending break leads to finds the console restored.
    Con().Suspend();
    SetTerminalLent(true);
    const TRunResult result =
        RunAndWait("cmd.exe", "/C " + daemon.Settings.Editor + " " + ShellWord(daemon.Paths.CfgPathName), true);
    SetTerminalLent(false);
    Con().Resume();
    daemon.CheckBreak();
    return result.Succeeded();
}

} // namespace

void HandleKey(TDaemon& daemon, char& key)
{
    if (!RunCommand(daemon, UpperAscii(key)))
        return;
    WriteHeaderAndStatus(daemon);
    key = ' ';
}

void EditConfig(TDaemon& daemon)
{
    Con().ClrScr();
    if (!RunEditor(daemon)) {
        Con().WriteLn();
        Con().WriteLn("possible error from external program!");
        Countdown(daemon.CheckBreak, kEditorErrorSeconds);
    }
    ReadConfigAgain(daemon);
}

void InvertPauseStatus(TDaemon& daemon)
{
    const int n = AskEventNumber(daemon.CheckBreak,
        "Invert pause status of which event? No: ", TPromptLines::Lines3And2, daemon.EventTable.Count());
    // 0 means that no event was chosen; table numbers start at 1.
    if (n == 0)
        return;
    TEvent& event = daemon.EventTable.At(n);
    event.Paused = !event.Paused;
}

void ScheduleStartEventNow(TDaemon& daemon)
{
    Trace(1, "Entry: ScheduleStartEventNow");
    const int n = AskEventNumber(
        daemon.CheckBreak, "Starting which event? No: ", TPromptLines::Lines3And2, daemon.EventTable.Count());
    TStatus& status = daemon.Status;
    if (n != 0) {
        TEvent& event = daemon.EventTable.At(n);
        const std::string name = event.Name;
        if (event.Log)
            daemon.Log.Always('+', "Start event by key request: " + name + ".");
        if (!FileFound(event.DenyPath)) {
            const std::int32_t delay = event.SemDelay;
            RunEvent(StartsOf(daemon), event);
            status.LastEventName = name;
            status.LastDelay = delay;
        } else {
            daemon.Log.Always('+', "Event " + name + " NOT started because DenySem " + event.DenyPath + " exist.");
            status.LastEventName = "No " + std::to_string(n) + " not started (DenyPath)";
        }
        status.LastEventTime = status.PassTimeText();
    }
    Trace(1, "Done: ScheduleStartEventNow");
}

void ShowConfigNotices(TDaemon& daemon, const std::vector<std::string>& notices)
{
    TConsole& con = Con();
    for (const std::string& notice : notices) {
        con.WriteLn();
        con.ClrEol();
        con.WriteLn(notice);
        // Each countdown overwrites LastKey, so after several notices only the last one's key is
        // left.
        daemon.Status.LastKey = Countdown(daemon.CheckBreak, kNoticeSeconds);
        con.WriteLn();
    }
}

void ReadConfigAgain(TDaemon& daemon)
{
    Trace(1, "Entry: ReadConfigAgain");
    const std::string& semaphore = daemon.Settings.CfgReadSem;
    if (FileFound(semaphore))
        DeleteFileVerbose(semaphore);
    const bool hadEvents = daemon.EventTable.Count() > 0;
    auto notices = LoadConfigAgain(ConfigTargetOf(daemon));
    if (!notices) {
        daemon.Log.Always(
            '!', "cannot open config file " + daemon.Paths.CfgPathName + ", keeping the configuration in use.");
        return;
    }
    // Told once, when the events go: the daemon runs on and takes up the next save that has some.
    if (hadEvents && daemon.EventTable.Count() == 0) {
        daemon.Log.Always('!', "no event specified... ");
        notices->push_back("You have no event specified.");
    }
    ShowConfigNotices(daemon, *notices);
    daemon.Log.Line('#', "config read.");
    daemon.EventTable.Sort(Now());
    WriteHeaderAndStatus(daemon);
}
