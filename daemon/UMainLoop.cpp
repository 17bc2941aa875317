#include "UMainLoop.h"

#include "Clock.h"
#include "Console.h"
#include "DateText.h"
#include "FileWatch.h"
#include "Files.h"
#include "IntText.h"
#include "Paths.h"
#include "UConfig.h"
#include "UEnd.h"
#include "UGlobals.h"
#include "UKeys.h"
#include "UMail.h"
#include "UReports.h"
#include "UScreens.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::int64_t kClockJumpMs = 60000; // 1/1440 day
constexpr int kTicksPerPass = 60;
constexpr int kTickMs = 100;
constexpr std::int64_t kMinuteMs = 60000;

struct TActivityMark {
    int Tick;
    const char* Mark;
};
// Tick 1's "|" is already on the screen, written with the "]" before the wait: no wake-up for it.
constexpr TActivityMark kActivityMarks[] = { { 15, "/" }, { 30, "-" }, { 45, "\\" } };

// SendLogfile copies the settings here and gathers and sends the log in a thread of its own.
void StartLogMailThread()
{
    SendLogfile();
}

void ReadPassClock()
{
    int hour, minute, second, msec;
    DecodeTime(Now(), hour, minute, second, msec);
    PassHour = hour;
    PassMinute = minute;
}

void AdvanceSignHour()
{
    SignHour += SignTime;
    while (SignHour > 23)
        SignHour -= 24;
}

void ClearStatusAndRedraw()
{
    Con().ClrScr();
    WriteStatus();
}

std::string StampText(std::int64_t nanoseconds)
{
    return DaemonTimeText(LocalDateTimeOfEpochNs(nanoseconds));
}

// Text left when every character up to the blank is removed from both ends.
std::string TrimControls(const std::string& text)
{
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

int ExitCodeOf(const std::string& line)
{
    return DecimalIntOf(TrimControls(line)).value_or(0);
}

int ReadEndSemCode()
{
    std::string content;
    if (!ReadWholeFile(EndSem, content))
        return 0;
    return ExitCodeOf(content.substr(0, content.find('\n')));
}

bool StartDueEvents()
{
    bool started = false;
    const int n = EventTable.Count();
    for (int i = 1; i <= n && i <= EventTable.Count(); ++i) {
        TEvent& event = EventTable.At(i);
        event.CheckSemGone();
        if (!event.Schedule())
            continue;
        event.Start();
        Pause(50);
        event.UpdateNextStart();
        LastEventName = event.Name;
        LastDelay = event.SemDelay;
        LastEventTime = PassTimeText();
        started = true;
    }
    return started;
}

// Compared on the real clock: a change of summer time moves only the local offset.
bool ClockJumped(std::int64_t previousMs)
{
    return std::llabs(RealNowMs() - previousMs) > kClockJumpMs;
}

// The time text without its seconds and their separator: hours and minutes, however many digits
// the hour has, in the country's separator and clock.
std::string ShortTimeText(TDateTime moment)
{
    std::string text = DaemonTimeText(moment);
    const std::size_t hourDigits = std::min<std::size_t>(text.find_first_not_of("0123456789"), text.size());
    const std::size_t secondsSeparator = hourDigits + 3;
    if (text.size() >= secondsSeparator + 3)
        text.erase(secondsSeparator, 3);
    return text;
}

void NoteConsoleLost(TLoopState& state)
{
    if (state.ConsoleLostLogged || !Con().OutputLost())
        return;
    state.ConsoleLostLogged = true;
    LogAlways('!', "console output cannot be written any more; it is dropped from now on.");
}

} // namespace

TLogMailStarter StartLogMail = StartLogMailThread;

void BeginSchedule(TLoopState& state)
{
    Trace(1, "Entry: Schedule (main func)");
    AdvanceSignHour();
    LastEventName = "none";
    LastEventTime = "<no time>";
    LastDelay = 0;
    state.SignMark = false;
    state.PreviousPassMs = RealNowMs();
    ReadPassClock();
    Con().ClrScr();
    SortEvents();
    WriteStatus();
}

void RunPass(TLoopState& state)
{
    NoteConsoleLost(state);
    ReadPassClock();
    SortEvents();
    if (FileFound(EndSem))
        EndBySemaphore();
    if (PassHour == SignHour && !state.SignMark && SignTime != 0) {
        SignOfLife();
        state.SignMark = true;
    }
    if ((CheckConfig && ConfigChanged()) || FileFound(CfgReadSem))
        ReadConfigAgain();
    state.SignMark = PassHour == SignHour;
    if (EmailLog && !LogMailSent && PassHour == 23 && PassMinute == 59) {
        StartLogMail();
        LogMailSent = true;
    }
    LogMailSent = PassMinute == 59;
    if (StartDueEvents()) {
        SortEvents();
        ClearStatusAndRedraw();
    }
    if (ClockJumped(state.PreviousPassMs)) {
        LogAlways('!',
            "someone changed the time... I'm going to reread config, recalculate and resort the "
            "events now.");
        ReadConfigAgain();
    }
    state.PreviousPassMs = RealNowMs();
}

void Schedule()
{
    TLoopState state;
    BeginSchedule(state);
    while (LastKey != 'q') {
        RunPass(state);
        ShowActivity(&state.Watch);
    }
}

void SortEvents()
{
    EventTable.Sort(Now());
}

void SignOfLife()
{
    LogAlways('#', "nothing happened, but I am still active.");
    AdvanceSignHour();
}

bool ConfigChanged()
{
    Trace(2, "Entry: ConfigChanged");
    const TFileInfo now = StatFile(CfgPathName);
    // A file that is gone (for a moment, while it is replaced) keeps the configuration in use;
    // its return with a new time stamp is seen as a change.
    const bool changed = now.Found && (now.MTimeNs != CfgFileInfo.TimeStamp || now.Size != CfgFileInfo.Size);
    if (DebugLevel >= 3) {
        Trace(
            3, "ConfigFile.time = " + StampText(CfgFileInfo.TimeStamp) + " size = " + std::to_string(CfgFileInfo.Size));
        Trace(3,
            "tmp.time = " + (now.Found ? StampText(now.MTimeNs) : std::string("<not found>")) +
                " size = " + std::to_string(now.Size));
        Trace(3, changed ? "b = true" : "b = false");
    }
    if (changed) {
        LogAlways('#', "detected config change.");
        CfgFileInfo = { now.MTimeNs, now.Size, true };
    }
    return changed;
}

void EndBySemaphore()
{
    Trace(1, "Entry: EndBySemaphore");
    const int code = ReadEndSemCode();
    LogLine('#', "request to end program with errorlevel " + std::to_string(code) + " by EndSemaphore.");
    DeleteFileVerbose(EndSem);
    EndProgram(code);
}

std::vector<std::string> WatchedPaths()
{
    std::vector<std::string> names { EndSem, CfgReadSem };
    if (CheckConfig)
        names.push_back(CfgPathName);
    for (int i = 1; i <= EventTable.Count(); ++i)
        names.push_back(EventTable.At(i).SemPath);
    return names;
}

void ShowActivity(TFileWatch* watch)
{
    TConsole& con = Con();
    const TDateTime now = Now();
    con.GotoXY(7, 1);
    con.Write(ShortDayName(DayOfWeek(now)) + " " + DaemonDateText(DateOf(now)));
    con.GotoXY(46, 1);
    // Blanks up to the activity label clear what a longer time text left.
    std::string time = ShortTimeText(now);
    time.resize(std::max<std::size_t>(time.size(), 60 - 46), ' ');
    con.Write(time);
    con.GotoXY(71, 1);
    con.Write("|]       ");
    con.ShowLines(1, 1);
    con.GotoXY(72, 1);
    if (watch)
        watch->Watch(WatchedPaths());
    // The wait ends with the pass's ticks or at the next minute's start, whichever comes first.
    const std::int64_t start = DateTimeToMs(now);
    const std::int64_t end = std::min(start + kTicksPerPass * kTickMs, (start / kMinuteMs + 1) * kMinuteMs);
    const bool interactive = con.Interactive();
    TWake wake = TWake::Time;
    for (const auto& [tick, mark] : kActivityMarks) {
        const std::int64_t moment = start + tick * kTickMs;
        if (!interactive || moment >= end)
            break;
        wake = WaitUntilMs(moment, true, watch);
        if (wake != TWake::Time)
            break;
        con.GotoXY(71, 1);
        con.Write(mark);
    }
    if (wake == TWake::Time)
        wake = WaitUntilMs(end, interactive, watch);
    if (wake == TWake::Key)
        LastKey = con.ReadKey();
    HandleKey(LastKey);
}
