#include "UVelkoBase.h"

#include "Clock.h"
#include "DateText.h"
#include "Errors.h"
#include "Files.h"
#include "LocalTime.h"
#include "Paths.h"
#include "UUtils.h"
#include "Uerror.h"
#include "Ulog.h"

#include <algorithm>
#include <cstdlib>

namespace velkodar {

// Moments are handled as whole milliseconds since day zero: every step and comparison of the
// next-start computation is exact, and a repeat counted over a century lands on the same
// millisecond as adding the interval one at a time in exact arithmetic. (Adding interval/1440
// as a double again and again drifts, and can leave 10:00:00 at 09:59:59.9999.)
//
// A next start is a local time and the real (UTC) moment it stands for: comparisons with the
// follow time are made on the real clock. A local time that a change of summer time repeats
// stands for its first occurrence, one that a change skips for the end of the gap; only the
// minute and hour repeats step in real time and so may land on a second occurrence.
namespace {

constexpr std::int64_t kMsMinute = 60000;
constexpr std::int64_t kMsHour = 60 * kMsMinute;
constexpr std::int64_t kMsDay = 24 * kMsHour;

bool Tracing(int level)
{
    return DebugTrace().Tracing(level);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t DayOfMs(std::int64_t ms)
{
    return FloorDiv(ms, kMsDay);
}

std::int64_t TimeOfDayMs(std::int64_t ms)
{
    return ms - DayOfMs(ms) * kMsDay;
}

// 1 = Sunday .. 7 = Saturday; day zero, 30 December 1899, was a Saturday.
int WeekdayOfMs(std::int64_t ms)
{
    return static_cast<int>((DayOfMs(ms) % 7 + 13) % 7) + 1;
}

std::int64_t TodayMs()
{
    return DateTimeToMs(Date());
}

struct TMoment {
    std::int64_t local;
    std::int64_t real;
};

TMoment AtLocal(std::int64_t local)
{
    return { local, RealMsOfLocal(local) };
}

TMoment AtReal(std::int64_t real)
{
    return { LocalMsOfReal(real), real };
}

// The real moment of a local time: the one noted with it while it still shows as that time,
// else the local time's first occurrence.
std::int64_t RealOfNoted(TDateTime local, std::int64_t noted)
{
    const std::int64_t ms = DateTimeToMs(local);
    // Offsets differ by less than two days: a noted moment further off shows another time.
    if (noted != kNoRealMs && std::llabs(noted - ms) <= 2 * kMsDay && LocalMsOfReal(noted) == ms)
        return noted;
    return RealMsOfLocal(ms);
}

std::int64_t RealMinute(std::int64_t realMs)
{
    return FloorDiv(realMs, kMsMinute);
}

std::string MomentText(std::int64_t ms)
{
    return DaemonDateTimeText(MsToDateTime(ms));
}

std::string TimeText(std::int64_t ms)
{
    return DaemonTimeText(MsToDateTime(ms));
}

void SplitDate(std::int64_t ms, int& year, int& month)
{
    int day = 0;
    DecodeDate(MsToDateTime(ms), year, month, day);
}

// The date of a month counted as year * 12 + month - 1, on the day or on the month's last day
// when the month is shorter. Raises EConvertError outside the years 1 to 9999.
std::int64_t MonthDateMs(std::int64_t monthIndex, int day)
{
    const std::int64_t year = FloorDiv(monthIndex, 12);
    if (year < 1 || year > 9999)
        throw EConvertError("Invalid argument to date encode");
    const int y = static_cast<int>(year);
    const int m = static_cast<int>(monthIndex - year * 12) + 1;
    return DateTimeToMs(EncodeDate(y, m, std::min(day, DaysInMonth(m, y))));
}

std::int64_t LastDayMs(int month, int year)
{
    return DateTimeToMs(EncodeDate(year, month, DaysInMonth(month, year)));
}

// The first start + k * step (k = 0, 1, 2, ...) that is not before follow.
std::int64_t FirstStepNotBefore(std::int64_t start, std::int64_t step, std::int64_t follow)
{
    if (start >= follow)
        return start;
    const std::int64_t k = (follow - start + step - 1) / step;
    return start + k * step;
}

// The same on the local clock: the first local start + k * step whose real moment is not
// before the real follow.
TMoment FirstLocalStepNotBefore(std::int64_t start, std::int64_t step, std::int64_t follow)
{
    std::int64_t t = FirstStepNotBefore(start, step, LocalMsOfReal(follow));
    while (t - step >= start && RealMsOfLocal(t - step) >= follow)
        t -= step;
    while (RealMsOfLocal(t) < follow)
        t += step;
    return AtLocal(t);
}

// The day of the month a monthly repeat keeps: the next start's day, or the configured start
// date's day when the next start sits on the last day of a month too short for that day.
int MonthlyDay(int year, int month, int day, TDateTime startDate)
{
    if (startDate < 0 || day != DaysInMonth(month, year))
        return day;
    int y = 0, m = 0, startDay = 0;
    DecodeDate(startDate, y, m, startDay);
    return std::max(day, startDay);
}

// The monthly repeat from a moment before follow: the first of the dates every step months
// after the start month (k = 1, 2, ...), on the start day, at timeMs, that is not before follow.
// Months before follow's month all give moments before follow, so counting starts there; at
// most two dates are formed.
TMoment MonthlyRepeat(const TEvent& ev, std::int64_t e, std::int64_t follow)
{
    const std::int64_t step = ev.RunEveryXMon;
    const std::int64_t timeMs = DateTimeToMs(ev.ETime);
    int year = 0, month = 0, day = 0;
    DecodeDate(MsToDateTime(e), year, month, day);
    day = MonthlyDay(year, month, day, ev.EDate);
    int fYear = 0, fMonth = 0;
    SplitDate(LocalMsOfReal(follow), fYear, fMonth);
    const std::int64_t start = std::int64_t { year } * 12 + month - 1;
    const std::int64_t target = std::int64_t { fYear } * 12 + fMonth - 1;
    std::int64_t k = target > start ? std::max<std::int64_t>(1, (target - start + step - 1) / step) : 1;
    for (;; ++k) {
        const TMoment next = AtLocal(MonthDateMs(start + k * step, day) + timeMs);
        if (next.real >= follow)
            return next;
    }
}

// Steps e past f by the first counter set: months before days before hours before minutes.
// Month and day steps keep the wall-clock time; hour and minute steps count real time.
TMoment ApplyRepeats(const TEvent& ev, TMoment e, std::int64_t f)
{
    if (e.real >= f)
        return e;
    if (ev.RunEveryXMon > 0)
        return MonthlyRepeat(ev, e.local, f);
    if (ev.RunEveryXDay > 0)
        return FirstLocalStepNotBefore(e.local, ev.RunEveryXDay * kMsDay, f);
    if (ev.RunEveryXHour > 0)
        return AtReal(FirstStepNotBefore(e.real, ev.RunEveryXHour * kMsHour, f));
    if (ev.RunEveryXMin > 0)
        return AtReal(FirstStepNotBefore(e.real, ev.RunEveryXMin * kMsMinute, f));
    return e;
}

// Today's start at ETime when it is still to come, else tomorrow's: a list moment or a start
// by semaphore neither moves the daily time nor skips today's start.
TMoment ApplyDaily(const TEvent& ev, TMoment e, std::int64_t f)
{
    if (!ev.RunDaily || e.real >= f)
        return e;
    const std::int64_t today = TodayMs() + TimeOfDayMs(DateTimeToMs(ev.ETime));
    const TMoment start = AtLocal(today);
    return start.real >= f ? start : AtLocal(today + kMsDay);
}

// A week without an allowed day leaves the moment alone.
TMoment ApplyWeekdays(const TEvent& ev, TMoment e)
{
    if (ev.RunOnDays[static_cast<std::size_t>(WeekdayOfMs(e.local))] ||
        std::none_of(ev.RunOnDays.begin() + 1, ev.RunOnDays.end(), [](bool b) { return b; }))
        return e;
    std::int64_t local = e.local;
    while (!ev.RunOnDays[static_cast<std::size_t>(WeekdayOfMs(local))])
        local += kMsDay;
    return local == e.local ? e : AtLocal(local);
}

TMoment ApplyList(const TEvent& ev, TMoment e, std::int64_t f)
{
    if (ev.EDateTimeList.empty())
        return e;
    Trace(3, "  EDateTimeList");
    for (std::size_t i = 0; i < ev.EDateTimeList.size(); ++i) {
        const std::string& line = ev.EDateTimeList[i];
        if (Tracing(3))
            Trace(3, "  reading line " + std::to_string(i) + " content=" + line);
        TMoment t {};
        try {
            t = AtLocal(DateTimeToMs(DaemonStrToDateTime(line)));
        } catch (const EConvertError&) {
            Trace(3, "  cannot convert this line, ignoring");
            continue;
        }
        if (t.real > f && (t.real < e.real || e.real < f))
            e = t;
    }
    return e;
}

void NextMonth(int& month, int& year)
{
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

// The month end as an extra start at ETime.
TMoment ApplyMonthEnd(const TEvent& ev, TMoment e, std::int64_t f)
{
    const std::int64_t timeMs = DateTimeToMs(ev.ETime);
    int year = 0, month = 0;
    SplitDate(e.local, year, month);
    while (e.real < f) {
        if (Tracing(3))
            Trace(3, "  RunMonUltimo (EDateTime < followTime): " + ev.Name + " datetime=" + MomentText(e.local));
        e = AtLocal(LastDayMs(month, year) + timeMs);
        NextMonth(month, year);
    }
    if (e.real <= f)
        return e;
    const char* const prefix = "  RunMonUltimo (EDateTime > followTime): ";
    SplitDate(TodayMs(), year, month);
    TMoment t = AtLocal(LastDayMs(month, year) + timeMs);
    if (Tracing(3))
        Trace(3, std::string(prefix) + "tmp=" + MomentText(t.local));
    if (t.real < f) {
        NextMonth(month, year);
        t = AtLocal(LastDayMs(month, year) + timeMs);
        if (Tracing(3))
            Trace(3, std::string(prefix) + "(tmp < followTime) tmp=" + MomentText(t.local));
    }
    if (Tracing(3)) {
        Trace(3, std::string(prefix) + "tmp=" + MomentText(t.local));
        Trace(3, std::string(prefix) + "EDateTime=" + MomentText(e.local));
    }
    return t.real < e.real ? t : e;
}

// The window holds a time of day strictly between its bounds.
bool WindowHolds(std::int64_t from, std::int64_t until, std::int64_t t)
{
    if (from < until)
        return from < t && t < until;
    if (from > until)
        return t > from || t < until;
    return false;
}

std::string Cut(const std::string& text, std::size_t limit)
{
    return text.size() > limit ? text.substr(0, limit) : text;
}

std::string YesNo(const char* name, bool value)
{
    return std::string("  ") + name + (value ? "=true" : "=false");
}

void TraceDueState(const TEvent& ev, TDateTime now)
{
    int hn = 0, mn = 0, he = 0, me = 0, s = 0, ms = 0;
    DecodeTime(now, hn, mn, s, ms);
    DecodeTime(ev.EDateTime, he, me, s, ms);
    int yn = 0, mon = 0, dn = 0, ye = 0, moe = 0, de = 0;
    DecodeDate(now, yn, mon, dn);
    DecodeDate(ev.EDateTime, ye, moe, de);
    using std::to_string;
    Trace(3,
        "  Event " + ev.Name + ", EDateTime=" + DaemonDateTimeText(ev.EDateTime) + " now=" + DaemonDateTimeText(now));
    Trace(3, "  hNow = " + to_string(hn) + " mNow = " + to_string(mn));
    Trace(3, "  hEvent = " + to_string(he) + " mEvent = " + to_string(me));
    Trace(3, "  yearNow=" + to_string(yn) + " monthNow=" + to_string(mon) + " dayNow=" + to_string(dn));
    Trace(3, "  yearEvent=" + to_string(ye) + " monthEvent=" + to_string(moe) + " dayEvent=" + to_string(de));
    Trace(3, YesNo("RunSemOnly", ev.RunSemOnly));
    Trace(3, YesNo("notime", ev.notime));
}

// Local times more than two days apart are never in one real minute (offsets differ by less),
// which spares the conversion on most passes.
bool NextStartInRealMinute(const TEvent& ev, TDateTime nowLocal, std::int64_t realMinute)
{
    if (std::llabs(DateTimeToMs(ev.EDateTime) - DateTimeToMs(nowLocal)) > 2 * kMsDay)
        return false;
    return RealMinute(ev.NextStartRealMs()) == realMinute;
}

std::string DayAndDate(TDateTime value)
{
    return ShortDayName(DayOfWeek(value)) + ", " + DaemonDateText4(value);
}

} // namespace

// ---- the record

TEvent::TEvent()
{
    std::fill(RunOnDays.begin() + 1, RunOnDays.end(), true);
}

void TEvent::ProofConfig()
{
    Trace(1, "Entry: TEvent.ProofConfig");
    Trace(3, "  proofing RunOnDays...");
    const bool anyDay = std::any_of(RunOnDays.begin() + 1, RunOnDays.end(), [](bool b) { return b; });
    if (!anyDay && !RunSemOnly) {
        HasError = true;
        Paused = true;
        ErrorText = "every weekday is false.";
        Trace(1, "  error: every weekday is false!");
    }
    EDateTime = EDate + ETime;
    RulesStart = {};

    Trace(3, "  proofing / reading DateTimeList");
    std::string found = DateTimeListFile;
    if (found.empty() || !FindCfgFile(found)) {
        EDateTimeList.clear();
        if (Tracing(2))
            Trace(2, "  no DateTimeListFile present or cannot find file " + DateTimeListFile + " for Event " + Name);
    } else {
        DateTimeListFile = Cut(found, MaxTextLength);
        if (Tracing(3))
            Trace(3, "  reading file " + found);
        std::vector<std::string> lines;
        if (ReadTextLines(found, lines)) {
            EDateTimeList = std::move(lines);
        } else {
            EDateTimeList.clear();
            if (Tracing(1))
                Trace(1, " error reading DateTimeListFile " + found + " for Event " + Name);
        }
    }
    Trace(1, "Done: TEvent.ProofConfig");
}

void TEvent::UpdateNextStart()
{
    const std::int64_t nowMs = RealNowMs();
    std::int64_t follow = nowMs;
    // One start per real minute: the next start lies in the minute after the start's decision
    // (else a next start later in that minute could never be due again), and the pause after a
    // start decided just before a new minute does not cost the start of that new minute.
    const std::int64_t minute = RealMinute(nowMs);
    // A local time more than two days from now lies in neither minute (offsets differ by less).
    if (std::llabs(DateTimeToMs(LastStart) - nowMs) <= 2 * kMsDay) {
        const std::int64_t decided = RealMinute(LastStartRealMs());
        if (decided == minute || decided == minute - 1)
            follow = (decided + 1) * kMsMinute;
    }
    try {
        CalcNextDateTimeReal(follow);
        ProofDateTime();
    } catch (const EConvertError&) {
        // No date can hold the next start: the event starts by semaphore or key only.
        EDateTime = -1.0;
        HasError = true;
        notime = true;
        ErrorText = "next start lies beyond year 9999.";
        Trace(1, "  error: next start of " + Name + " cannot be formed.");
    }
}

std::int64_t TEvent::NextStartRealMs() const
{
    return RealOfNoted(EDateTime, EDateTimeReal);
}

std::int64_t TEvent::LastStartRealMs() const
{
    return RealOfNoted(LastStart, LastStartReal);
}

// ---- next start

void TEvent::CalcNextDateTime(TDateTime followTime)
{
    CalcNextDateTimeReal(RealMsOfLocal(DateTimeToMs(followTime)));
}

void TEvent::CalcNextDateTimeReal(std::int64_t followRealMs)
{
    if (HasError || RunSemOnly)
        return;
    const std::int64_t f = followRealMs;
    const std::int64_t original = DateTimeToMs(EDateTime);
    TMoment e { original, NextStartRealMs() };
    // A list moment stands in for the rules' next start, never moves it.
    if (RulesStart.ListMs == original)
        e = { RulesStart.LocalMs, RulesStart.RealMs };
    const bool tracing = Tracing(3);
    if (tracing) {
        Trace(3, "Entry: TEvent.CalcNextDateTime, " + Name + " followTime=" + MomentText(LocalMsOfReal(f)));
        Trace(3, "  RunEveryX...");
        Trace(3, "  before: EDateTime=" + MomentText(e.local) + " ETime=" + TimeText(e.local));
    }
    e = ApplyRepeats(*this, e, f);
    if (tracing)
        Trace(3, "  after: EDateTime=" + MomentText(e.local) + " ETime=" + TimeText(e.local));
    e = ApplyDaily(*this, e, f);
    const TMoment rules = ApplyWeekdays(*this, e);
    const TMoment listed = ApplyList(*this, rules, f);
    e = RunAtMonUltimo ? ApplyMonthEnd(*this, listed, f) : listed;
    const bool listWon = listed.real != rules.real && e.real == listed.real;
    RulesStart = listWon ? TRulesStart { e.local, rules.local, rules.real } : TRulesStart {};
    if (e.local != original)
        EDateTime = MsToDateTime(e.local);
    EDateTimeReal = e.real;
    if (tracing)
        Trace(3, "Done: TEvent.CalcNextDateTime, EDateTime=" + MomentText(e.local));
}

bool TEvent::ProofDateTime()
{
    if (Tracing(3))
        Trace(3, "Entry: TEvent.ProofDateTime, Event " + Name);
    bool allowed = true;
    const bool bounds = DoNotRunFrom > 0.0 && DoNotRunUntil > 0.0;
    const std::int64_t from = bounds ? DateTimeToMs(DoNotRunFrom) : 0;
    const std::int64_t until = bounds ? DateTimeToMs(DoNotRunUntil) : 0;
    if (from > 0 && until > 0) {
        Trace(3, "  entry DoNotRun");
        const std::int64_t e = DateTimeToMs(EDateTime);
        const std::int64_t t = TimeOfDayMs(e);
        if (WindowHolds(from, until, t)) {
            const std::int64_t today = TodayMs();
            // Over midnight the window ends tomorrow, or today for a start in its early part today.
            const bool endsToday = from < until || (t < until && DayOfMs(e) == DayOfMs(today));
            const std::int64_t end = today + (endsToday ? 0 : kMsDay) + until;
            // A window end that a change of summer time repeats: the occurrence after the start.
            std::int64_t follow = RealMsOfLocal(end);
            if (follow <= NextStartRealMs())
                follow = std::max(follow, LastRealMsOfLocal(end));
            CalcNextDateTimeReal(follow);
        }
        const std::int64_t next = DateTimeToMs(EDateTime);
        if (WindowHolds(from, until, TimeOfDayMs(next))) {
            HasError = true;
            notime = true;
            ErrorText = DaemonShortTimeText(EDateTime) + " forbidden, run by sem ok";
            if (Tracing(3))
                Trace(3, "  " + TimeText(next) + " still forbidden time.");
            allowed = false;
        }
    }
    if (Tracing(3))
        Trace(3, "Done: TEvent.ProofDateTime, EDateTime= " + DaemonDateTimeText(EDateTime));
    return allowed;
}

int DaysInMonth(int month, int year)
{
    return MonthDays(year, month);
}

// ---- due test

bool TEvent::Schedule(TLog& log)
{
    if (Tracing(2))
        Trace(2, "Entry: TEvent.Schedule");
    if (Paused) {
        if (Tracing(2))
            Trace(2, "  Event is paused.");
        return false;
    }
    const std::int64_t nowReal = RealNowMs();
    const TDateTime now = LocalOfReal(nowReal);
    const std::int64_t nowMinute = RealMinute(nowReal);
    const bool semExists = FileFound(SemPath);
    const bool timeDue = !notime && !RunSemOnly && NextStartInRealMinute(*this, now, nowMinute);
    if (Tracing(3))
        TraceDueState(*this, now);
    const bool semDue = semExists && !SemSeen.load();
    bool result = false;
    if ((timeDue || semDue) && RealMinute(LastStartRealMs()) != nowMinute) {
        LastStart = now;
        LastStartReal = nowReal;
        if (!SemSeen.load())
            SemSeen.store(semExists);
        result = true;
    }
    if (result && FileFound(DenyPath)) {
        result = false;
        SemSeen.store(false);
        log.Line('+', "Event " + Name + " NOT started because DenySem " + DenyPath + " exist.");
    }
    if (Tracing(2)) {
        Trace(3, result ? "  result=true" : "  result=false");
        Trace(2, "Done: TEvent.Schedule");
    }
    return result;
}

void TEvent::CheckSemGone()
{
    if (SemSeen.load() && !FileFound(SemPath))
        SemSeen.store(false);
}

// ---- status text

std::string TEvent::NextStartText() const
{
    std::string text;
    if (HasError) {
        text = "error: " + ErrorText;
    } else if (Paused) {
        text = "paused";
    } else if (RunSemOnly) {
        text = "at no time, on semaphore only.";
    } else {
        const TDateTime now = Now();
        const std::int64_t e = DateTimeToMs(EDateTime);
        if (RealNowMs() > NextStartRealMs()) {
            text = "was on " + DayAndDate(EDateTime);
        } else {
            text = "at " + DaemonShortTimeText(EDateTime);
            const std::int64_t days = DayOfMs(e) - DayOfMs(DateTimeToMs(DateOf(now)));
            if (days == 0)
                text += " today";
            else if (days == 1)
                text += " tomorrow";
            else
                text += " on " + DayAndDate(EDateTime);
        }
        text += SemPath.empty() ? "." : " or semaphore.";
    }
    return Cut(text, MaxTextLength);
}

std::string DayName(int day)
{
    static const char* const names[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    return day >= 0 && day <= 6 ? names[day] : "";
}

} // namespace velkodar
