#include "UKeys.h"

#include "AsciiCase.h"
#include "Clock.h"
#include "Console.h"
#include "CrashSignals.h"
#include "Paths.h"
#include "Sessions.h"
#include "ShellWords.h"
#include "UConfig.h"
#include "UGlobals.h"
#include "UPrompts.h"
#include "UReports.h"
#include "UScreens.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <charconv>
#include <string>

namespace {

constexpr int kEditorErrorSeconds = 30;

// Runs the command; false for an unknown key.
bool RunCommand(char command)
{
    switch (command) {
    case 'C': EditConfig(); return true;
    case 'M': DetailView = !DetailView; return true;
    case 'H': ShowKeyHelp(); return true;
    case 'L': LoggingEnabled = !LoggingEnabled; return true;
    case 'W': ShowInternals(); return true;
    case 'S': ScheduleStartEventNow(); return true;
    case 'E': ShowOneEvent(); return true;
    case 'R': ReadConfigAgain(); return true;
    case 'P': InvertPauseStatus(); return true;
    default: return false;
    }
}

// True when the editor ran and ended with exit code 0.
bool RunEditor()
{
    Con().Suspend();
    SetTerminalLent(true);
    const TRunResult result = RunAndWait("cmd.exe", "/C " + Editor + " " + ShellWord(CfgPathName), true);
    SetTerminalLent(false);
    Con().Resume();
    CheckBreak();
    return result.Succeeded();
}

} // namespace

void HandleKey(char& key)
{
    if (!RunCommand(UpperAscii(key)))
        return;
    WriteHeader();
    WriteStatus();
    key = ' ';
}

void EditConfig()
{
    Con().ClrScr();
    if (!RunEditor()) {
        Con().WriteLn();
        Con().WriteLn("possible error from external program!");
        Countdown(kEditorErrorSeconds);
    }
    ReadConfigAgain();
}

void InvertPauseStatus()
{
    const int n = AskEventNumber("Invert pause status of which event? No: ", TPromptLines::Lines3And2);
    if (n == 0)
        return;
    TEvent& event = EventTable.At(n);
    event.Paused = !event.Paused;
}

void ScheduleStartEventNow()
{
    Trace(1, "Entry: ScheduleStartEventNow");
    const int n = AskEventNumber("Starting which event? No: ", TPromptLines::Lines3And2);
    if (n != 0) {
        TEvent& event = EventTable.At(n);
        const std::string name = event.Name;
        if (event.Log)
            LogAlways('+', "Start event by key request: " + name + ".");
        if (!FileFound(event.DenyPath)) {
            const std::int32_t delay = event.SemDelay;
            event.Start();
            LastEventName = name;
            LastDelay = delay;
        } else {
            LogAlways('+', "Event " + name + " NOT started because DenySem " + event.DenyPath + " exist.");
            LastEventName = "No " + std::to_string(n) + " not started (DenyPath)";
        }
        LastEventTime = PassTimeText();
    }
    Trace(1, "Done: ScheduleStartEventNow");
}

void ReadConfigAgain()
{
    Trace(1, "Entry: ReadConfigAgain");
    if (FileFound(CfgReadSem))
        DeleteFileVerbose(CfgReadSem);
    if (!CfgReadAgain()) {
        LogAlways('!', "cannot open config file " + CfgPathName + ", keeping the configuration in use.");
        return;
    }
    LogLine('#', "config read.");
    EventTable.Sort(Now());
    WriteHeader();
    WriteStatus();
}
