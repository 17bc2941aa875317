#include "UScreens.h"

#include "Clock.h"
#include "Console.h"
#include "DateText.h"
#include "UDaemon.h"
#include "UEventTable.h"
#include "UPrompts.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "Uerror.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

constexpr int kNormalLines = 25;
constexpr int kLargeLines = 50;
constexpr int kHeaderLines = 3;
// Column of the next-start text on an event line.
constexpr int kNextStartColumn = 40;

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

// Index 0 is a filler, so that 1 to 7, Sunday to Saturday, match the indexes of RunOnDays. The
// blank at the end of each text separates the days when they are joined, as in "Mo We ".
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

// SmallScreen is looked at last and so wins when both are set; with neither, 25 lines are used.
int ScreenLinesOfMode(const TSettings& settings)
{
    int lines = kNormalLines;
    if (settings.LargeScreen)
        lines = kLargeLines;
    if (settings.SmallScreen)
        lines = kNormalLines;
    return lines;
}

// Pads one-digit numbers once the table has more than nine events: of 12 events, 3 becomes " 3"
// and lines up with "12", while of 9 events it stays "3".
std::string EventNumberText(int n, int count)
{
    const std::string text = std::to_string(n);
    return count > 9 && n < 10 ? " " + text : text;
}

// The event list below the status lines goes down to the window's last line and no further: a
// line end there would scroll the window, and the activity display writes at fixed places of its
// first line. Events past the last line stay reachable through the one-event view.
class TListRoom {
public:
    TListRoom()
        : lastLine_(Con().Lines() - kHeaderLines)
    {
    }
    // True while there is room for another line.
    bool Open() const { return open_; }
    // Whether a line of the length (a text from column 1) still fits: with its line end while the
    // line after it is in the window too, else as the last line, without one. False: the list ends.
    bool Fits(std::size_t length)
    {
        const int below = static_cast<int>(length / TConsole::Columns);
        open_ = Con().WhereY() + below + 1 <= lastLine_;
        return open_ || Con().WhereY() + below <= lastLine_;
    }
    // Ends the line written after Fits said it fits.
    void EndLine()
    {
        if (open_) {
            Con().WriteLn();
            return;
        }
        // The last line is shown as drawn, with no line end after it.
        Con().ShowLines(lastLine_, lastLine_);
    }

private:
    int lastLine_;
    bool open_ = true;
};

void WriteListLine(TListRoom& room, const std::string& text)
{
    if (!room.Open() || !room.Fits(text.size()))
        return;
    Con().Write(text);
    room.EndLine();
}

void WriteDetailLines(TListRoom& room, const TEvent& event)
{
    WriteListLine(room, "  program: " + event.Program + "|type:" + event.Type + "|date:" + DaemonDateText(event.EDate));
    WriteListLine(room, "  params : " + event.Parameters);
}

// The event line: the label and name, then the next-start text from column 40 (over a name that
// reaches it); false when the window is full.
bool WriteEventLine(TListRoom& room, const std::string& label, const TEvent& event)
{
    const std::string text = event.NextStartText();
    if (!room.Open() || !room.Fits(kNextStartColumn - 1 + text.size()))
        return false;
    Con().Write(label + event.Name);
    MoveToColumn(kNextStartColumn);
    Con().Write(text);
    room.EndLine();
    return room.Open();
}

void WriteWaitLines(const TBreakCheck& checkBreak)
{
    TConsole& con = Con();
    con.WriteLn();
    con.WriteLn("Press any key to let Velkodar do its work again.");
    con.Write("Velkodar will do its work again automatically in: ");
    Countdown(checkBreak, 30);
}

std::string RunOnDaysText(const TEvent& event)
{
    std::string text;
    for (int day = 1; day <= 7; ++day)
        if (event.RunOnDays[static_cast<std::size_t>(day)])
            text += kDayTexts[static_cast<std::size_t>(day)];
    return text;
}

void WriteOneEvent(int n, const TEvent& event, const TBreakCheck& checkBreak)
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
    Countdown(checkBreak, 45);
}

// Time text under one day, else the date-and-time text of the difference as a moment.
std::string UptimeText(TDateTime startTime)
{
    // A clock set back after the start would give a negative time, which is shown as zero. The
    // value counts in days: 0.25 is six hours and is shown as a time, while 1.25 has a whole day
    // in it and takes the date-and-time form.
    const TDateTime uptime = std::max(0.0, Now() - startTime);
    return std::trunc(uptime) == 0.0 ? DaemonTimeText(uptime) : DaemonDateTimeText(uptime);
}

// Day-month-year hour:minute:second of the file's time stamp, seconds in steps of two.
std::string CfgFileDateText(const TCfgFileInfo& info)
{
    const TDateTime stamp = LocalDateTimeOfEpochNs(info.TimeStamp);
    int year, month, day, hour, minute, second, msec;
    DecodeDate(stamp, year, month, day);
    DecodeTime(stamp, hour, minute, second, msec);
    // Rounds down to an even second: 37 becomes 36, and 36 stays.
    second -= second % 2;
    // The numbers are not padded, so six seconds past five past nine reads "9:5:6".
    return std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year) + " (ddmmyy) " +
        std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second);
}

void WriteEmailLines(const TSettings& settings)
{
    TConsole& con = Con();
    const TSettings& s = settings;
    std::string flags;
    if (s.EmailOnStart)
        flags += " [onStart]";
    if (s.EmailOnTrap)
        flags += " [onTrap]";
    if (s.EmailOnEnd)
        flags += " [onEnd]";
    if (s.EmailLog)
        flags += " [LogFile daily at 23:59]";
    if (flags.empty()) {
        con.WriteLn("Email             : <nothing>.");
        return;
    }
    // Each flag brings its own leading blank, so the label ends at the colon: two flags read ":
    // [onStart] [onEnd].".
    con.WriteLn("Email             :" + flags + ".");
    con.WriteLn("sending to        : " + s.EmailTo);
    con.WriteLn("sending from      : " + s.EmailFrom);
    con.WriteLn("program           : " + s.EmailPrg + " " + s.EmailPrgParam);
}

} // namespace

void WriteHeader(const TSettings& settings, const TEventTable& table, const TLog& log)
{
    TConsole& con = Con();
    con.SetMode(ScreenLinesOfMode(settings));
    con.HoldLines(true);
    con.TextBackground(settings.BackColor);
    con.ClrScr();
    con.TextColor(settings.InfoColor);
    con.GotoXY(1, 1);
    con.Write(std::string("Velkodar ") + VersionText);
    con.GotoXY(40, 1);
    con.Write("Keys: c/e/l/m/p/q/r/s/w 'h'=help.");
    con.GotoXY(1, 2);
    con.Write("No. of Events: " + std::to_string(table.Count()));
    WriteGreeting(40, 2);
    con.GotoXY(1, 3);
    con.Write(std::string(TConsole::Columns, kHorizontalLine));
    const int debugLevel = DebugTrace().DebugLevel;
    if (debugLevel > 0) {
        con.GotoXY(2, 3);
        con.Write(" Debug Mode Level " + std::to_string(debugLevel) + " ");
    }
    con.GotoXY(39, 3);
    con.Write(log.LoggingEnabled ? " Logging enabled " : " Logging disabled ");
    con.HoldLines(false);
    con.ShowLines(1, 3);
    con.Window(1, 4, TConsole::Columns, con.Lines());
    con.GotoXY(1, 1);
    con.TextColor(settings.TextColor);
}

// The date is read at each call, so a header drawn after midnight has the greeting of the new day.
// The four dates differ, so at most one text is written; on other days only the cursor moves.
void WriteGreeting(int column, int line)
{
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    Con().GotoXY(column, line);
    for (const TGreeting& greeting : kGreetings)
        if (greeting.Day == day && greeting.Month == month)
            Con().WriteLn(greeting.Text);
}

void WriteStatus(const TSettings& settings, const TStatus& status, const TEventTable& table)
{
    TConsole& con = Con();
    con.TextColor(settings.TextColor);
    // The first line is complete once the idle wait has put in the date and time.
    con.HoldLines(true);
    con.Write("Date: ");
    MoveToColumn(40);
    con.Write("Time: ");
    MoveToColumn(60);
    con.WriteLn("Activity: [|]");
    con.HoldLines(false);
    con.WriteLn("Last event scheduled: " + status.LastEventName + " at " + status.LastEventTime +
        (status.LastDelay > 0 ? " (Delay " + std::to_string(status.LastDelay) + " min.)." : " (no delay)."));
    if (table.Count() < 1 || !table.Get(1)) {
        con.WriteLn("Next event: 1: ");
        return;
    }
    TListRoom room;
    WriteEventLine(room, "Next event: 1: ", table.At(1));
    for (int n = 2; n <= table.Count() && room.Open(); ++n) {
        const TEvent& event = table.At(n);
        if (WriteEventLine(room, "Event " + EventNumberText(n, table.Count()) + ": ", event) && status.DetailView)
            WriteDetailLines(room, event);
    }
}

void ShowOneEvent(const TEventTable& table, const TBreakCheck& checkBreak)
{
    const int n = AskEventNumber(checkBreak, "Show which event? No: ", TPromptLines::Line2, table.Count());
    if (n == 0)
        return;
    Con().ClrScr();
    WriteOneEvent(n, table.At(n), checkBreak);
}

void ShowKeyHelp(const TBreakCheck& checkBreak)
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
    WriteWaitLines(checkBreak);
}

void ShowInternals(const TSettings& settings, const TPaths& paths, const TStatus& status, const TLog& log,
    const TBreakCheck& checkBreak)
{
    TConsole& con = Con();
    const TCfgFileInfo& info = status.CfgFileInfo;
    const TDateTime startTime = status.StartTime;
    con.ClrScr();
    con.WriteLn("Some internal parameters:");
    con.WriteLn("Velkodar startet  : " + DaemonDateTimeText(startTime) + ", online for: " + UptimeText(startTime));
    con.WriteLn("VelkodarPath      : " + paths.WorkDir);
    con.Write("ConfigPath        : " + paths.CfgPathName);
    MoveToColumn(50);
    con.WriteLn("CheckConfig       : " + EnabledText(settings.CheckConfig));
    con.Write("ConfigFile Date   : " + CfgFileDateText(info));
    MoveToColumn(50);
    con.WriteLn("ConfigFile Size   : " + std::to_string(info.Size));
    con.Write("LogPath           : " + paths.LogPathName);
    MoveToColumn(50);
    con.WriteLn("Logging           : " + EnabledText(log.LoggingEnabled));
    con.WriteLn("MissPath          : " + paths.MissPathName);
    con.WriteLn("EndSemPath        : " + settings.EndSem);
    con.WriteLn("SignTime          : " + std::to_string(settings.SignTime));
    con.Write("Editor            : " + settings.Editor);
    MoveToColumn(50);
    con.WriteLn("Shutdown          : " + EnabledText(settings.Shutdown));
    WriteEmailLines(settings);
    WriteWaitLines(checkBreak);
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
    // Ends the program with code 0, as asking for the usage text is no error. It leaves by an
    // exception, so the caller does not carry on with the start.
    ExitProgram(0);
}
