#include "UScreens.h"

#include "Clock.h"
#include "Console.h"
#include "DateText.h"
#include "UGlobals.h"
#include "UPrompts.h"
#include "UUtils.h"
#include "UVelkoBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

constexpr int kNormalLines = 25;
constexpr int kLargeLines = 50;

struct TGreeting {
    int Day;
    int Month;
    const char* Text;
};

// Each text covers the rest of the header line.
constexpr std::array<TGreeting, 4> kGreetings { {
    { 24, 12, "Merry christmas!                       " },
    { 1, 1, "A happy new year!                      " },
    { 3, 10, "Day of german union!                   " },
    { 13, 9, "Kelmar's birthday :-)                 " },
} };

constexpr std::array<const char*, 8> kDayTexts { "", "Su ", "Mo ", "Tu ", "We ", "Th ", "Fr ", "Sa " };

std::string BoolText(bool value)
{
    return value ? "TRUE" : "FALSE";
}

std::string EnabledText(bool value)
{
    return value ? "enabled" : "disabled";
}

// Moves to a column of the current line, also back over a text that reaches past it.
void MoveToColumn(int column)
{
    Con().GotoXY(column, Con().WhereY());
}

int ScreenLinesOfMode()
{
    int lines = kNormalLines;
    if (LargeScreen)
        lines = kLargeLines;
    if (SmallScreen)
        lines = kNormalLines;
    return lines;
}

std::string EventNumberText(int n)
{
    const std::string text = std::to_string(n);
    return EventTable.Count() > 9 && n < 10 ? " " + text : text;
}

void WriteDetailLines(const TEvent& event)
{
    TConsole& con = Con();
    con.WriteLn("  program: " + event.Program + "|type:" + event.Type + "|date:" + DaemonDateText(event.EDate));
    con.WriteLn("  params : " + event.Parameters);
}

void WriteWaitLines()
{
    TConsole& con = Con();
    con.WriteLn();
    con.WriteLn("Press any key to let Velkodar do its work again.");
    con.Write("Velkodar will do its work again automatically in: ");
    Countdown(30);
}

std::string RunOnDaysText(const TEvent& event)
{
    std::string text;
    for (int day = 1; day <= 7; ++day)
        if (event.RunOnDays[static_cast<std::size_t>(day)])
            text += kDayTexts[static_cast<std::size_t>(day)];
    return text;
}

void WriteOneEvent(int n, const TEvent& event)
{
    TConsole& con = Con();
    con.WriteLn();
    con.Write(" Event No      : " + std::to_string(n));
    MoveToColumn(20);
    con.WriteLn("Type: [" + event.Type + "]" + " Name: " + event.Name);
    con.WriteLn(" Program       : " + event.Program);
    con.WriteLn(" Parameters    : " + event.Parameters);
    con.WriteLn(" Next start    : " + DaemonDateTimeText(event.EDateTime) + " Run on days   : " + RunOnDaysText(event));
    con.WriteLn(" RunEveryXMin  : " + std::to_string(event.RunEveryXMin));
    con.WriteLn(" RunEveryXHour : " + std::to_string(event.RunEveryXHour));
    con.WriteLn(" RunEveryXDay  : " + std::to_string(event.RunEveryXDay));
    con.WriteLn(" RunEveryXMon  : " + std::to_string(event.RunEveryXMon));
    con.Write(" RunDaily      : " + BoolText(event.RunDaily));
    MoveToColumn(40);
    con.WriteLn(" RunSemOnly     : " + BoolText(event.RunSemOnly));
    con.Write(" DoNotRunFrom  : " + DaemonTimeText(event.DoNotRunFrom));
    MoveToColumn(40);
    con.WriteLn("...until        : " + DaemonTimeText(event.DoNotRunUntil));
    con.WriteLn(" WriteToLog    : " + BoolText(event.Log));
    con.Write(" Unmissable    : " + BoolText(event.Unmissable));
    MoveToColumn(40);
    con.WriteLn("RunAtMonthUltimo: " + BoolText(event.RunAtMonUltimo));
    con.Write(" SemPath       : " + event.SemPath);
    MoveToColumn(40);
    con.WriteLn("SemDelay        : " + std::to_string(event.SemDelay) + " RunOnSemOnly: " + BoolText(event.RunSemOnly));
    con.WriteLn(" DenySemPath   : " + event.DenyPath);
    con.Write(" LastSessID    : " + std::to_string(event.LastSessID.load()));
    MoveToColumn(40);
    con.WriteLn("Run minimized   : " + BoolText(event.Min));
    con.WriteLn();
    con.Write("waiting...");
    Countdown(45);
}

// Time text under one day, else the date-and-time text of the difference as a moment.
std::string UptimeText()
{
    const TDateTime uptime = std::max(0.0, Now() - StartTime);
    return std::trunc(uptime) == 0.0 ? DaemonTimeText(uptime) : DaemonDateTimeText(uptime);
}

// Day-month-year hour:minute:second of the file's time stamp, seconds in steps of two.
std::string CfgFileDateText()
{
    const TDateTime stamp = LocalDateTimeOfEpochNs(CfgFileInfo.TimeStamp);
    int year, month, day, hour, minute, second, msec;
    DecodeDate(stamp, year, month, day);
    DecodeTime(stamp, hour, minute, second, msec);
    second -= second % 2;
    return std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year) + " (ddmmyy) " +
        std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second);
}

void WriteEmailLines()
{
    TConsole& con = Con();
    std::string flags;
    if (EmailOnStart)
        flags += " [onStart]";
    if (EmailOnTrap)
        flags += " [onTrap]";
    if (EmailOnEnd)
        flags += " [onEnd]";
    if (EmailLog)
        flags += " [LogFile daily at 23:59]";
    if (flags.empty()) {
        con.WriteLn("Email             : <nothing>.");
        return;
    }
    con.WriteLn("Email             :" + flags + ".");
    con.WriteLn("sending to        : " + EmailTo);
    con.WriteLn("sending from      : " + EmailFrom);
    con.WriteLn("program           : " + EmailPrg + " " + EmailPrgParam);
}

} // namespace

void WriteHeader()
{
    TConsole& con = Con();
    con.SetMode(ScreenLinesOfMode());
    con.HoldLines(true);
    con.TextBackground(BackColor);
    con.ClrScr();
    con.TextColor(InfoColor);
    con.GotoXY(1, 1);
    con.Write(std::string("Velkodar ") + VersionText);
    con.GotoXY(40, 1);
    con.Write("Keys: c/e/l/m/p/q/r/s/w 'h'=help.");
    con.GotoXY(1, 2);
    con.Write("No. of Events: " + std::to_string(EventTable.Count()));
    WriteGreeting(40, 2);
    con.GotoXY(1, 3);
    con.Write(std::string(TConsole::Columns, kHorizontalLine));
    if (DebugLevel > 0) {
        con.GotoXY(2, 3);
        con.Write(" Debug Mode Level " + std::to_string(DebugLevel) + " ");
    }
    con.GotoXY(39, 3);
    con.Write(LoggingEnabled ? " Logging enabled " : " Logging disabled ");
    con.HoldLines(false);
    con.ShowLines(1, 3);
    con.Window(1, 4, TConsole::Columns, con.Lines());
    con.GotoXY(1, 1);
    con.TextColor(TextColor);
}

void WriteGreeting(int column, int line)
{
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    Con().GotoXY(column, line);
    for (const TGreeting& greeting : kGreetings)
        if (greeting.Day == day && greeting.Month == month)
            Con().WriteLn(greeting.Text);
}

void WriteStatus()
{
    TConsole& con = Con();
    con.TextColor(TextColor);
    // The first line is complete once the idle wait has put in the date and time.
    con.HoldLines(true);
    con.Write("Date: ");
    MoveToColumn(40);
    con.Write("Time: ");
    MoveToColumn(60);
    con.WriteLn("Activity: [|]");
    con.HoldLines(false);
    con.WriteLn("Last event scheduled: " + LastEventName + " at " + LastEventTime +
        (LastDelay > 0 ? " (Delay " + std::to_string(LastDelay) + " min.)." : " (no delay)."));
    con.Write("Next event: 1: ");
    if (EventTable.Count() < 1 || !EventTable.Get(1)) {
        con.WriteLn();
        return;
    }
    WriteEventLine(EventTable.At(1));
    for (int n = 2; n <= EventTable.Count(); ++n) {
        const TEvent& event = EventTable.At(n);
        con.Write("Event " + EventNumberText(n) + ": ");
        WriteEventLine(event);
        if (DetailView)
            WriteDetailLines(event);
    }
}

void WriteEventLine(const TEvent& event)
{
    Con().Write(event.Name);
    MoveToColumn(40);
    Con().WriteLn(event.NextStartText());
}

void ShowOneEvent()
{
    const int n = AskEventNumber("Show which event? No: ", TPromptLines::Line2);
    if (n == 0)
        return;
    Con().ClrScr();
    WriteOneEvent(n, EventTable.At(n));
}

void ShowKeyHelp()
{
    TConsole& con = Con();
    con.ClrScr();
    con.WriteLn("VelkodarHelp.");
    con.WriteLn();
    con.WriteLn("press 'q' to quit Velkodar.");
    con.WriteLn("press 'c' to edit your config.");
    con.WriteLn("          CAUTION! Velkodar is NOT active while you edit the config.");
    con.WriteLn("          Velkodar will reread the config after editing automatically.");
    con.WriteLn("press 'e' to show one event with all parameters.");
    con.WriteLn("press 'l' to toggle logging enabled/disabled");
    con.WriteLn("press 'r' to reread the config file right now.");
    con.WriteLn("press 's' to start an event right now.");
    con.WriteLn("press 'w' to show some internal parameters.");
    con.WriteLn("press 'p' to pause an event or to reactivate a paused event.");
    WriteWaitLines();
}

void ShowInternals()
{
    TConsole& con = Con();
    con.ClrScr();
    con.WriteLn("Some internal parameters:");
    con.WriteLn("Velkodar startet  : " + DaemonDateTimeText(StartTime) + ", online for: " + UptimeText());
    con.WriteLn("VelkodarPath      : " + WorkDir);
    con.Write("ConfigPath        : " + CfgPathName);
    MoveToColumn(50);
    con.WriteLn("CheckConfig       : " + EnabledText(CheckConfig));
    con.Write("ConfigFile Date   : " + CfgFileDateText());
    MoveToColumn(50);
    con.WriteLn("ConfigFile Size   : " + std::to_string(CfgFileInfo.Size));
    con.Write("LogPath           : " + LogPathName);
    MoveToColumn(50);
    con.WriteLn("Logging           : " + EnabledText(LoggingEnabled));
    con.WriteLn("MissPath          : " + MissPathName);
    con.WriteLn("EndSemPath        : " + EndSem);
    con.WriteLn("SignTime          : " + std::to_string(SignTime));
    con.Write("Editor            : " + Editor);
    MoveToColumn(50);
    con.WriteLn("Shutdown          : " + EnabledText(Shutdown));
    WriteEmailLines();
    WriteWaitLines();
}

void ShowUsage()
{
    TConsole& con = Con();
    con.WriteLn();
    con.WriteLn(std::string("Velkodar ") + VersionText);
    con.WriteLn("Velkodar will help you to schedule all your programs in many ways.");
    con.WriteLn();
    con.WriteLn("possible parameters:");
    con.WriteLn();
    con.WriteLn(" -c<ConfigFile>         Velko will use this <ConfigFile> instead of");
    con.WriteLn("                        the default.");
    con.WriteLn("                        Example: \"velkodar -ce:\\configs\\velkodar.cfg\"");
    con.WriteLn(" -dX                    Debug-Mode, level X, X=1..3");
    con.WriteLn("                        1 = less debug infos, 3 = as many infos as there are.");
    con.WriteLn("                        output goes to stderr, which can be redirected via");
    con.WriteLn("                        '2>debugfile' to the file \"debugfile\".");
    con.WriteLn();
    ExitProgram(0);
}
