#include "UMainLoop.h"

#include "Clock.h"
#include "Console.h"
#include "DateText.h"
#include "FileWatch.h"
#include "Files.h"
#include "IntText.h"
#include "Paths.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UEventTable.h"
#include "UKeys.h"
#include "UMail.h"
#include "UScreens.h"
#include "UStart.h"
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
constexpr std::int64_t kPassMs = kTicksPerPass * kTickMs;
constexpr std::int64_t kMinuteMs = 60000;

struct TActivityMark {
    int Tick;
    const char* Mark;
};
// Tick 1's "|" is already on the screen, written with the "]" before the wait: no wake-up for it.
constexpr TActivityMark kActivityMarks[] = { { 15, "/" }, { 30, "-" }, { 45, "\\" } };

void ReadPassClock(TStatus& status)
{
    int hour, minute, second, msec;
    DecodeTime(Now(), hour, minute, second, msec);
    status.PassHour = hour;
    status.PassMinute = minute;
}

// Wraps the hour into the day: 22 with a SignTime of 5 gives 27, which becomes 3. A SignTime of 24
// leads back to the same hour.
void AdvanceSignHour(TDaemon& daemon)
{
    std::int32_t& hour = daemon.Status.SignHour;
    hour += daemon.Settings.SignTime;
    while (hour > 23)
        hour -= 24;
}

void ClearStatusAndRedraw(const TDaemon& daemon)
{
    Con().ClrScr();
    WriteStatus(daemon.Settings, daemon.Status, daemon.EventTable);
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
    // For text made of blanks only, first is the end and last the beginning, so the test fails and
    // the result is empty.
    return first < last ? std::string(first, last) : std::string();
}

int ExitCodeOf(const std::string& line)
{
    return DecimalIntOf(TrimControls(line)).value_or(0);
}

int ReadEndSemCode(const std::string& path)
{
    std::string content;
    if (!ReadWholeFile(path, content))
        return 0;
    // Only the first line counts. With "3\r\n" the cut leaves "3\r", trimming leaves "3", and the
    // code is 3. Without a line feed the whole content is taken; text that is no number gives 0.
    return ExitCodeOf(content.substr(0, content.find('\n')));
}

bool StartDueEvents(TDaemon& daemon)
{
    TEventTable& table = daemon.EventTable;
    TStatus& status = daemon.Status;
    bool started = false;
    const int n = table.Count();
    for (int i = 1; i <= n && i <= table.Count(); ++i) {
        TEvent& event = table.At(i);
        event.CheckSemGone();
        if (!event.Schedule(daemon.Log))
            continue;
        RunEvent(StartsOf(daemon), event);
        Pause(daemon.CheckBreak, 50);
        event.UpdateNextStart();
        status.LastEventName = event.Name;
        status.LastDelay = event.SemDelay;
        status.LastEventTime = status.PassTimeText();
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
    // "09:05:30" has 2 hour digits, so the seconds separator is at index 5 and "09:05" is left.
    // "9:05:30p" has 1, the separator is at 4, and "9:05p" is left.
    const std::size_t hourDigits = std::min<std::size_t>(text.find_first_not_of("0123456789"), text.size());
    const std::size_t secondsSeparator = hourDigits + 3;
    if (text.size() >= secondsSeparator + 3)
        text.erase(secondsSeparator, 3);
    return text;
}

void NoteConsoleLost(TDaemon& daemon, TLoopState& state)
{
    // Once the loss is logged, the flag keeps later passes from writing the line again.
    if (state.ConsoleLostLogged || !Con().OutputLost())
        return;
    state.ConsoleLostLogged = true;
    daemon.Log.Always('!', "console output cannot be written any more; it is dropped from now on.");
}

// Said once: without notifications the semaphores and the configuration are seen by the passes
// of six seconds alone.
void NoteWatchExhausted(TDaemon& daemon, TLoopState& state)
{
    if (state.WatchExhaustedLogged || !state.Watch.Exhausted())
        return;
    state.WatchExhaustedLogged = true;
    const std::string text = "no file notifications (inotify used up): files are looked for every 6 seconds.";
    daemon.Log.Always('!', text);
    TConsole& con = Con();
    con.GotoXY(1, 2);
    con.ClrEol();
    con.WriteLn(text);
}

} // namespace

void BeginSchedule(TDaemon& daemon, TLoopState& state)
{
    Trace(1, "Entry: Schedule (main func)");
    AdvanceSignHour(daemon);
    TStatus& status = daemon.Status;
    status.LastEventName = "none";
    status.LastEventTime = "<no time>";
    status.LastDelay = 0;
    state.SignMark = false;
    state.PreviousPassMs = RealNowMs();
    ReadPassClock(status);
    Con().ClrScr();
    SortEvents(daemon.EventTable);
    WriteStatus(daemon.Settings, daemon.Status, daemon.EventTable);
}

void RunPass(TDaemon& daemon, TLoopState& state)
{
    const TSettings& settings = daemon.Settings;
    TStatus& status = daemon.Status;
    NoteConsoleLost(daemon, state);
    NoteWatchExhausted(daemon, state);
    // Watched before the files are looked at, so that one that comes after its look ends the wait.
    state.Watch.Watch(WatchedPaths(daemon.Settings, daemon.Paths, daemon.EventTable));
    ReadPassClock(status);
    SortEvents(daemon.EventTable);
    if (FileFound(settings.EndSem))
        EndBySemaphore(daemon);
    if (status.PassHour == status.SignHour && !state.SignMark && settings.SignTime != 0) {
        SignOfLife(daemon);
        state.SignMark = true;
    }
    if ((settings.CheckConfig && ConfigChanged(daemon)) || FileFound(settings.CfgReadSem))
        ReadConfigAgain(daemon);
    state.SignMark = status.PassHour == status.SignHour;
    if (settings.EmailLog && !status.LogMailSent && status.PassHour == 23 && status.PassMinute == 59) {
        state.StartLogMail(MailerOf(daemon));
        status.LogMailSent = true;
    }
    status.LogMailSent = status.PassMinute == 59;
    if (StartDueEvents(daemon)) {
        SortEvents(daemon.EventTable);
        ClearStatusAndRedraw(daemon);
    }
    if (ClockJumped(state.PreviousPassMs)) {
        daemon.Log.Always('!',
            "someone changed the time... I'm going to reread config, recalculate and resort the "
            "events now.");
        ReadConfigAgain(daemon);
    }
    state.PreviousPassMs = RealNowMs();
}

void Schedule(TDaemon& daemon, TLoopState& state)
{
    BeginSchedule(daemon, state);
    while (daemon.Status.LastKey != 'q') {
        RunPass(daemon, state);
        // The clock-jump rule looks at the time of a pass of six seconds: what a longer idle
        // wait lasted beyond it is no move of the clock.
        state.PreviousPassMs += ShowActivity(daemon, &state.Watch);
    }
}

void SortEvents(TEventTable& table)
{
    table.Sort(Now());
}

void SignOfLife(TDaemon& daemon)
{
    daemon.Log.Always('#', "nothing happened, but I am still active.");
    AdvanceSignHour(daemon);
}

bool ConfigChanged(TDaemon& daemon)
{
    Trace(2, "Entry: ConfigChanged");
    TCfgFileInfo& info = daemon.Status.CfgFileInfo;
    const TFileInfo now = StatFile(daemon.Paths.CfgPathName);
    // A file that is gone (for a moment, while it is replaced) keeps the configuration in use;
    // its return with a new time stamp is seen as a change.
    const bool changed = now.Found && (now.MTimeNs != info.TimeStamp || now.Size != info.Size);
    // The texts are built only when level 3 is traced.
    if (DebugTrace().Tracing(3)) {
        Trace(3, "ConfigFile.time = " + StampText(info.TimeStamp) + " size = " + std::to_string(info.Size));
        Trace(3,
            "tmp.time = " + (now.Found ? StampText(now.MTimeNs) : std::string("<not found>")) +
                " size = " + std::to_string(now.Size));
        Trace(3, changed ? "b = true" : "b = false");
    }
    if (changed) {
        daemon.Log.Always('#', "detected config change.");
        // Stored before the caller reads the file, so one change is reported once, even if that
        // read fails.
        info = { now.MTimeNs, now.Size, true };
    }
    return changed;
}

void EndBySemaphore(TDaemon& daemon)
{
    Trace(1, "Entry: EndBySemaphore");
    const std::string& semaphore = daemon.Settings.EndSem;
    // The code must be read before the file is deleted, and the file must be gone before
    // EndProgram, or it would end the next run as well.
    const int code = ReadEndSemCode(semaphore);
    daemon.Log.Line('#', "request to end program with errorlevel " + std::to_string(code) + " by EndSemaphore.");
    DeleteFileVerbose(semaphore);
    EndProgram(daemon, code);
}

std::vector<std::string> WatchedPaths(const TSettings& settings, const TPaths& paths, const TEventTable& table)
{
    std::vector<std::string> names { settings.EndSem, settings.CfgReadSem };
    if (settings.CheckConfig)
        names.push_back(paths.CfgPathName);
    for (int i = 1; i <= table.Count(); ++i)
        names.push_back(table.At(i).SemPath);
    return names;
}

std::int64_t ShowActivity(TDaemon& daemon, TFileWatch* watch)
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
    const bool watchedAnew = watch && watch->Watch(WatchedPaths(daemon.Settings, daemon.Paths, daemon.EventTable));
    // The wait ends with the pass's ticks or at the next minute's start, whichever comes first;
    // without a terminal nothing is drawn and no key comes, so while every watched directory is
    // watched it lasts to the next minute's start (but for a pass when the watch was made after
    // the pass looked at the files, as after a reread). Its moments count on the monotonic clock from
    // now; a setting of the wall clock ends it, so the next pass sees the jump at once.
    const bool interactive = con.Interactive();
    const std::int64_t nowMs = DateTimeToMs(now);
    const std::int64_t toMinute = (nowMs / kMinuteMs + 1) * kMinuteMs - nowMs;
    const bool wholeMinute = !interactive && watch && !watchedAnew && watch->Complete();
    const std::int64_t start = MonotonicNowMs();
    const std::int64_t end = start + (wholeMinute ? toMinute : std::min<std::int64_t>(kPassMs, toMinute));
    const TWakeSources sources { interactive, watch, true };
    TWake wake = TWake::Time;
    for (const auto& [tick, mark] : kActivityMarks) {
        const std::int64_t moment = start + tick * kTickMs;
        if (!interactive || moment >= end)
            break;
        wake = WaitUntilMs(daemon.CheckBreak, moment, sources);
        if (wake != TWake::Time)
            break;
        con.GotoXY(71, 1);
        con.Write(mark);
    }
    if (wake == TWake::Time)
        wake = WaitUntilMs(daemon.CheckBreak, end, sources);
    const std::int64_t beyondPass = std::max<std::int64_t>(0, MonotonicNowMs() - start - kPassMs);
    if (wake == TWake::Key)
        daemon.Status.LastKey = con.ReadKey();
    HandleKey(daemon, daemon.Status.LastKey);
    return beyondPass;
}
